/*
 * Fetches the list of promoted games and turns it into tiles that the menu areas copy. Awake
 * settles the address, limits and cache; Start runs Download, which tries the cached feed and then
 * the network. Both bodies go through Parse, and tilesSource_ decides what a fresh feed does:
 * while it is empty the feed makes the tiles, otherwise RefreshCache only fetches pictures. Tiles
 * report through SetBool, and Validate compares the reports with ref_games.
 */
#include "game/promotion/InGamePromotion.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "game/promotion/ItemGame.h"
#include "game/promotion/PromotionSettings.h"

namespace game {

void InGamePromotion::Reflect(engine::Fields<InGamePromotion>& f) {
  f("url", &InGamePromotion::url)("item_Game", &InGamePromotion::item_Game);
}

void InGamePromotion::Awake() {
  Singleton::Awake();
  if (instance.get() != this) return;  // a duplicate: its object is on its way out
  // Used when the Promotion asset is not found, so the code below can read s without null checks.
  // It lives only as long as this call, which is why values needed later are copied into members.
  PromotionSettings defaults;
  const PromotionSettings* s = engine::Resources::Load<PromotionSettings>("Promotion");
  if (!s) s = &defaults;
  // The override wins over an address authored on the component, which wins over the one in the
  // settings.
  if (!PromotionSettings::urlOverride.empty()) url = PromotionSettings::urlOverride;
  else if (url.empty()) url = s->url;
  if (!item_Game) item_Game = s->item_Game;
  packageIdentifier_ = s->packageIdentifier;

  feedLimits_.connectTimeout = pictureLimits_.connectTimeout = s->connectTimeout;
  feedLimits_.totalTimeout = s->feedTimeout;
  pictureLimits_.totalTimeout = s->pictureTimeout;
  // The bound is applied before the cast, so a zero or negative setting gives 1024 bytes instead
  // of wrapping to a huge size; 512 gives 524288.
  feedLimits_.maxBodyBytes = static_cast<size_t>(std::max(1, s->maxFeedKilobytes)) * 1024;
  pictureLimits_.maxBodyBytes = static_cast<size_t>(std::max(1, s->maxPictureKilobytes)) * 1024;
  pictureLimits_.picture.maxSide = std::max(1, s->maxPictureSide);
  // Widened before multiplying, because the square of a large side would overflow int.
  pictureLimits_.picture.maxPixels = static_cast<int64_t>(pictureLimits_.picture.maxSide) * pictureLimits_.picture.maxSide;
  parseLimits_.maxGames = static_cast<size_t>(std::max(0, s->maxGames));

  const std::string& dataPath = engine::Application::persistentDataPath();
  if (s->useCache && !dataPath.empty())
    cache_ = PromotionCache(dataPath + "/promotion", feedLimits_.maxBodyBytes, pictureLimits_.maxBodyBytes);
}

void InGamePromotion::Start() { StartRoutine(Download()); }

bool InGamePromotion::Parse(const std::string& body, const char* from, std::vector<GameAttributesServer>& out) const {
  std::vector<std::string> problems;
  std::string error;
  bool ok = PromotionFeed::Parse(body, parseLimits_, out, problems, error);
  // Problems are logged even when the parse succeeds, since a usable feed can still have some.
  for (const auto& p : problems) engine::Log::Info("{} ({})", p, from);
  if (!ok) engine::Log::Info("{} ({})", error, from);
  return ok;
}

engine::Routine InGamePromotion::Download() {
  // What the last run kept shows at once; the network only adds to it.
  if (cache_.enabled()) {
    std::string body = cache_.LoadFeed();
    std::vector<GameAttributesServer> cached;
    if (!body.empty() && Parse(body, cache_.folder().c_str(), cached)) {
      std::vector<std::string> pictures;
      for (const auto& g : cached) pictures.push_back(g.thumbnail_url);
      cache_.KeepOnly(pictures);
      data = std::move(cached);
      MakeTiles("cache");
    }
  }
  if (url.empty()) {
    engine::Log::Info("promotion: no feed address is set (\"url\" of the Promotion settings or --promo-feed)");
    co_return;
  }
  downloading_ = true;
  feed_ = engine::HttpClient::Get().GetText(url, feedLimits_);
  co_await feed_.Wait();
  // Copied out before feed_ is reset, because the body is still parsed and stored below.
  engine::HttpResult result = feed_.result();
  feed_ = {};
  std::vector<GameAttributesServer> fresh;
  if (!result.ok) {
    engine::Log::Info("promotion feed: {}", result.error);
  } else if (Parse(result.body, url.c_str(), fresh)) {
    cache_.StoreFeed(result.body);
    if (tilesSource_.empty()) {
      data = std::move(fresh);
      MakeTiles("network");
    } else {
      // Waiting here keeps downloading_ true until the last picture has been handled.
      co_await StartRoutine(RefreshCache(std::move(fresh)));
    }
  }
  downloading_ = false;
}

// Owns its records, since it runs on across waits. All requests are started first and then awaited
// in order, so a slow picture does not delay the start of the others.
engine::Routine InGamePromotion::RefreshCache(std::vector<GameAttributesServer> records) {
  std::vector<std::string> urls;
  for (const auto& g : records) {
    if (!packageIdentifier_.empty() && g.bundle_id == packageIdentifier_) continue;
    if (g.thumbnail_url.empty() || cache_.HasPicture(g.thumbnail_url)) continue;
    // urls and refresh_ grow together, so index i means the same picture in both; a skip must come
    // before both pushes.
    urls.push_back(g.thumbnail_url);
    refresh_.push_back(engine::HttpClient::Get().GetPicture(g.thumbnail_url, pictureLimits_));
  }
  for (size_t i = 0; i < refresh_.size(); ++i) {
    co_await refresh_[i].Wait();
    const engine::HttpResult& r = refresh_[i].result();
    if (r.ok) cache_.StorePicture(urls[i], r.body);
    else engine::Log::Info("promotion cache: {}", r.error);
    // r refers to this request's result, so it must not be read after this.
    refresh_[i] = {};  // frees the picture
  }
  refresh_.clear();
}

void InGamePromotion::MakeTiles(const char* source) {
  // Set before the template check, so a parsed feed counts as the source even if no tile could be
  // made.
  tilesSource_ = source;
  engine::GameObject* tpl = item_Game.get();
  if (!tpl) {
    engine::Log::Error("[{}] InGamePromotion has no tile template (item_Game); no tiles are made", objectName());
    return;
  }
  for (const GameAttributesServer& record : data) {
    // With no package identifier set, no record is skipped.
    if (!packageIdentifier_.empty() && record.bundle_id == packageIdentifier_) continue;
    engine::GameObject* copy = engine::Instantiate(*tpl, &transform(), false);  // keeps the template's layout
    ItemGame* tile = copy ? copy->GetComponent<ItemGame>() : nullptr;
    if (!tile) {
      engine::Log::Error("[{}] InGamePromotion's tile template {} has no ItemGame; no tiles are made", objectName(), tpl->name());
      if (copy) engine::Object::Destroy(copy);
      return;
    }
    tile->Init(record);
    if (!record.status) ref_games.push_back(tile);
    else staticGame = tile;
  }
}

ItemGame* InGamePromotion::GetItemGame() {
  if (staticGame) return staticGame.get();
  if (ref_games.empty()) return nullptr;
  // The upper bound is exclusive, so 3 tiles give index 0, 1 or 2. Storing the draw makes later
  // callers get the same tile.
  staticGame = ref_games[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(ref_games.size())))];
  return staticGame.get();
}

void InGamePromotion::SetBool(bool val) {
  tocheck.push_back(val);
  Validate();
}

void InGamePromotion::Validate() {
  // Each report adds one entry, so the counts match once: with 3 rotation tiles the third report
  // runs the listeners, and a fourth from the featured tile makes 4 against 3 and returns here.
  if (tocheck.size() != ref_games.size()) return;
  engine::Log::Info("promotion: tiles ready ({} rotating{}, from the {})", ref_games.size(),
                    staticGame ? ", one featured" : "", tilesSource_);
  del_ItemPromotionGame.SafeInvoke();
  isInitialized = true;
}

}  // namespace game
