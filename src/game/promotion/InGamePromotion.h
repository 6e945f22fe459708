#pragma once
// The promotion feed: the one object that outlives scene changes (a game::Singleton). When it starts
// it shows the tiles of the cached feed at once (when there is one), then downloads the feed from
// `url`; tiles are children of this object, made from the `item_Game` template: featured records
// become `staticGame` (a later one replaces an earlier one), the others rotate (`ref_games`, in feed
// order); the record of this game's own package is left out. Each tile reports its picture through
// SetBool; the ready listeners run once, when as many pictures have arrived as there are rotation tiles.
//
// Offline and slow networks: the download never holds up a frame or a scene. A feed that fails leaves
// no tiles and nothing on screen, with one plain log line. With tiles already made from the cache, a
// fresh feed only renews the cache (and fetches its missing pictures) for the next start: the tiles
// of a run never change once made, so the areas that copied them stay right.

#include <string>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "game/Singleton.h"
#include "game/promotion/GameAttributesServer.h"
#include "game/promotion/PromotionCache.h"
#include "game/promotion/PromotionFeed.h"

namespace game {

class ItemGame;

class InGamePromotion : public Singleton<InGamePromotion> {
 public:
  std::string url;                            ///< the feed (default: the "Promotion" settings' url)
  engine::Ref<engine::GameObject> item_Game;  ///< the tile template (default: the settings' one)
  engine::Event<> del_ItemPromotionGame;      ///< run once every tile is ready
  std::vector<engine::Ref<ItemGame>> ref_games;  ///< rotation tiles, in feed order
  std::vector<bool> tocheck;                  ///< one entry per picture that arrived
  std::vector<GameAttributesServer> data;     ///< the parsed feed
  bool isInitialized = false;                 ///< set when the tiles are ready
  engine::Ref<ItemGame> staticGame;           ///< the featured tile

  /// The featured tile; without one, a rotation tile drawn at random that is featured from then on.
  /// Null while there are no tiles.
  ItemGame* GetItemGame();
  const std::vector<engine::Ref<ItemGame>>& GetAllGames() const { return ref_games; }
  void SetBool(bool val);
  void Validate();

  /// Limits and cache of the tiles' pictures.
  const engine::HttpLimits& pictureLimits() const { return pictureLimits_; }
  const PromotionCache& cache() const { return cache_; }
  /// Where this run's tiles came from: "", "cache" or "network".
  const std::string& tilesSource() const { return tilesSource_; }
  /// True while the fresh feed (or, once tiles exist from the cache, its pictures) is downloading.
  bool downloading() const { return downloading_; }

  void Awake() override;
  void Start() override;
  static void Reflect(engine::Fields<InGamePromotion>& f);

 private:
  engine::Routine Download();
  engine::Routine RefreshCache(std::vector<GameAttributesServer> records);
  bool Parse(const std::string& body, const char* from, std::vector<GameAttributesServer>& out) const;
  void MakeTiles(const char* source);

  std::string packageIdentifier_;
  engine::HttpLimits feedLimits_, pictureLimits_;
  PromotionFeedLimits parseLimits_;
  PromotionCache cache_;
  std::string tilesSource_;
  bool downloading_ = false;
  engine::HttpRequest feed_;
  std::vector<engine::HttpRequest> refresh_;
};

}  // namespace game
