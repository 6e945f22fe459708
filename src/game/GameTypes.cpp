#include "game/GameTypes.h"

#include "core/KitTypes.h"
#include "engine/assets/Registry.h"
#include "game/menus/AdOverlay.h"
#include "game/menus/AdSettings.h"
#include "game/menus/AdsInitializer.h"
#include "game/menus/AdsTest.h"
#include "game/menus/SoundManager.h"
#include "game/menus/UIElementTweener.h"
#include "game/promotion/PromotionTypes.h"

namespace game {

void RegisterGameTypes() {
  kit::RegisterKitTypes();
  engine::Registry::Get().Component<UIElementTweener>("UIElementTweener");
  engine::Registry::Get()
      .Component<SoundManager>("SoundManager")
      .Component<AdOverlay>("AdOverlay")
      .Component<AdsInitializer>("AdsInitializer")
      .Component<AdsTest>("AdsTest")
      .Resource<AdSettings>("AdSettings");
  RegisterPromotionTypes();
}

}  // namespace game
