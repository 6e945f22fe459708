#include "game/GameTypes.h"

#include "core/KitTypes.h"

namespace game {

void RegisterGameTypes() { kit::RegisterKitTypes(); }

}  // namespace game
