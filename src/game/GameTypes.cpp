#include "game/GameTypes.h"

#include "core/KitTypes.h"
#include "engine/assets/Registry.h"
#include "game/menus/UIElementTweener.h"

namespace game {

void RegisterGameTypes() {
  kit::RegisterKitTypes();
  engine::Registry::Get().Component<UIElementTweener>("UIElementTweener");
}

}  // namespace game
