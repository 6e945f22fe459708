/*
 * Enters the promotion settings and three promotion components in the engine's registry under
 * fixed names, one chained call per type, so a new promotion type needs its line here.
 */
#include "game/promotion/PromotionTypes.h"

#include "engine/assets/Registry.h"
#include "game/promotion/InGamePromotion.h"
#include "game/promotion/ItemGame.h"
#include "game/promotion/ItemPromotionGame.h"
#include "game/promotion/PromotionSettings.h"

namespace game {

void RegisterPromotionTypes() {
  engine::Registry::Get()
      .Resource<PromotionSettings>("PromotionSettings")
      .Component<InGamePromotion>("InGamePromotion")
      .Component<ItemGame>("ItemGame")
      .Component<ItemPromotionGame>("ItemPromotionGame");
}

}  // namespace game
