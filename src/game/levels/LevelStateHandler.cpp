/*
 * Forwards the car's entry into a trigger to the game manager as a win or a loss.
 */
#include "game/levels/LevelStateHandler.h"

#include "engine/assets/Serialize.h"
#include "game/levels/GameManager.h"

namespace game {

void LevelStateHandler::Reflect(engine::Fields<LevelStateHandler>& f) { f("ActionToPerform", &LevelStateHandler::ActionToPerform); }

void LevelStateHandler::OnTriggerEnter(engine::Collider& other) {
  if (!car_.Enter(other)) return;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Every action other than LevelFail completes the level.
  if (ActionToPerform == GameStateHandler::LevelFail) gm->GameOver(FailReason::Trigger);
  else gm->LevelComplete();
}

// Keeps car_ in step, so that a later return counts as a new entry.
void LevelStateHandler::OnTriggerExit(engine::Collider& other) { car_.Exit(other); }

}  // namespace game
