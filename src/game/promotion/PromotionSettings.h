#pragma once
// Where the promotion feed comes from and how far its server is trusted: the settings resource
// "Promotion" (assets/resources/Promotion.json). The feed address is data, never code; `--promo-feed`
// on the command line replaces it for a run.

#include <cstddef>
#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/ScriptableObject.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace game {

class PromotionSettings : public engine::ScriptableObject {
 public:
  std::string url;                ///< the feed; empty: no download (cached tiles only)
  std::string packageIdentifier;  ///< this game's own store package, left out of the tiles
  engine::Ref<engine::GameObject> item_Game;  ///< the tile template (carries an ItemGame)
  int maxGames = 24;              ///< records kept from a feed (each is a tile and a picture)
  float feedTimeout = 15.f;       ///< seconds for the whole feed request
  float pictureTimeout = 20.f;    ///< seconds for each picture
  float connectTimeout = 5.f;     ///< seconds to reach a server
  int maxFeedKilobytes = 256;     ///< larger feeds fail
  int maxPictureKilobytes = 1024; ///< larger picture files fail
  int maxPictureSide = 1024;      ///< pixels; wider or taller pictures fail (checked on their header)
  bool useCache = true;           ///< keep the last good feed and its pictures in the data folder

  /// Set by `--promo-feed`; replaces `url` of the resource when not empty.
  static inline std::string urlOverride;

  static void Reflect(engine::Fields<PromotionSettings>& f);
};

}  // namespace game
