/*
 * Binds the goal line and the title to the keys of a level's authored data.
 */
#include "game/levels/LevelInstructions.h"

#include "engine/assets/Serialize.h"

namespace game {
void LevelInstructions::Reflect(engine::Fields<LevelInstructions>& f) {
  f("InstructionsMessage", &LevelInstructions::InstructionsMessage)("Title", &LevelInstructions::Title);
}
}  // namespace game
