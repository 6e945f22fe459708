/*
 * Binds the promotion settings to the names they carry in the resource. A renamed string no longer
 * matches the authored data, and a new setting needs its own entry here. urlOverride is left out
 * because it belongs to a run.
 */
#include "game/promotion/PromotionSettings.h"

#include "engine/assets/Serialize.h"

namespace game {

void PromotionSettings::Reflect(engine::Fields<PromotionSettings>& f) {
  f("url", &PromotionSettings::url)("packageIdentifier", &PromotionSettings::packageIdentifier)(
      "item_Game", &PromotionSettings::item_Game)("maxGames", &PromotionSettings::maxGames)(
      "feedTimeout", &PromotionSettings::feedTimeout)("pictureTimeout", &PromotionSettings::pictureTimeout)(
      "connectTimeout", &PromotionSettings::connectTimeout)("maxFeedKilobytes", &PromotionSettings::maxFeedKilobytes)(
      "maxPictureKilobytes", &PromotionSettings::maxPictureKilobytes)("maxPictureSide", &PromotionSettings::maxPictureSide)(
      "useCache", &PromotionSettings::useCache);
}

}  // namespace game
