// The promotion feed end to end against the hostile local server: tiles, readiness, the featured
// tile, the areas (Static, Dynamic, time scale 0), taps, hostile feeds and the cache across starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/promotion/InGamePromotion.h"
#include "game/promotion/ItemGame.h"
#include "game/promotion/ItemPromotionGame.h"
#include "game/promotion/PromotionSettings.h"
#include "support/Fixture.h"
#include "support/HostileServer.h"

using crumple_test::HostileServer;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using game::InGamePromotion;
using game::ItemGame;
using game::ItemPromotionGame;

long ResidentKilobytes() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class PromotionTest : public crumple_test::RuntimeTest {
 protected:
  std::string AssetRoot() const override { return CRUMPLE_SOURCE_ASSETS; }
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_TRUE(server.Start());
    dir = fs::temp_directory_path() / ("crumple-promo-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    opened = dir / "opened.txt";
    fs::path script = dir / "opener.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    engine::Application::SetURLOpener(script.string());
    engine::Application::SetPersistentDataPath("");  // no cache unless a test asks for one
    ShortLimits();
  }
  void TearDown() override {
    RuntimeTest::TearDown();
    game::PromotionSettings::urlOverride.clear();
    engine::Application::SetPersistentDataPath("");
    engine::Application::SetURLOpener("xdg-open");
    fs::remove_all(dir);
  }
  /// The hostile cases must end in seconds.
  void ShortLimits() {
    auto* s = engine::Resources::Load<game::PromotionSettings>("Promotion");
    ASSERT_TRUE(s);
    s->feedTimeout = 1.5f;
    s->pictureTimeout = 1.5f;
  }
  InGamePromotion* Begin(const std::string& feedUrl) {
    game::PromotionSettings::urlOverride = feedUrl;
    InGamePromotion* p = InGamePromotion::Instance();
    Step();  // Start: the cache, then the request
    return p;
  }
  /// Steps 20 ms frames until `done` or `seconds` of real time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  /// Nothing downloading any more, and the routines that awaited the last results have run.
  bool Settled(InGamePromotion* p) {
    if (p->downloading() || engine::HttpClient::Get().inFlight() > 0) {
      quietFrames_ = 0;
      return false;
    }
    return ++quietFrames_ > 2;
  }
  int quietFrames_ = 0;
  /// The test scene's area of that mode.
  static ItemPromotionGame* Area(game::PromotionType mode) {
    for (auto* a : engine::FindObjectsOfType<ItemPromotionGame>())
      if (a->mode == mode) return a;
    return nullptr;
  }
  std::vector<std::string> Opened() {
    std::vector<std::string> lines;
    std::ifstream in(opened);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::string Feed(const std::vector<std::tuple<std::string, bool, std::string>>& games) {
    nlohmann::json feed = nlohmann::json::array();
    int i = 0;
    for (const auto& [id, featured, picture] : games)
      feed.push_back({{"name", "Game " + std::to_string(i++)}, {"bundle_id", id}, {"status", featured},
                      {"thumbnail_url", server.Url(picture)}, {"game_link", "https://games.example/" + id}});
    return feed.dump();
  }

  crumple_test::HostileServer server;
  fs::path dir, opened;
};

TEST_F(PromotionTest, GoodFeedMakesTilesWithoutTheGameItselfAndBecomesReadyOnce) {
  int ready = 0;
  InGamePromotion* p = Begin(server.Url("/feed.json"));
  p->del_ItemPromotionGame.Add([&] { ++ready; });
  ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
  EXPECT_EQ(p->tilesSource(), "network");
  ASSERT_EQ(p->data.size(), 4u);                         // the record of the game itself is parsed...
  EXPECT_EQ(p->transform().childCount(), 3);             // ...but makes no tile
  EXPECT_EQ(server.Hits("/pic/7.png"), 0);               // nor a download
  ASSERT_EQ(p->ref_games.size(), 2u);
  EXPECT_EQ(p->ref_games[0]->myData.bundle_id, "com.example.derby");  // feed order
  EXPECT_EQ(p->ref_games[1]->myData.bundle_id, "com.example.drift");
  ASSERT_TRUE(p->staticGame);
  EXPECT_EQ(p->staticGame->myData.bundle_id, "com.example.tow");
  for (const auto& t : p->ref_games) {
    ASSERT_TRUE(t->image()->sprite);
    EXPECT_EQ(t->image()->sprite->width(), 256);
  }
  // Three pictures arrived; the listeners ran when the count first equalled the two rotation tiles.
  EXPECT_EQ(p->tocheck.size(), 3u);
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(p->isInitialized);
  // A second promotion object is a duplicate and goes away; the first stays.
  engine::GameObject::Create("Another")->AddComponent<InGamePromotion>();
  Step();
  EXPECT_EQ(InGamePromotion::Instance(), p);
}

TEST_F(PromotionTest, ReadinessCountsArrivedPicturesAgainstRotationTiles) {
  struct Case {
    const char* name;
    std::vector<std::tuple<std::string, bool, std::string>> games;
    size_t rotation, arrived;
    int ready;  // times the listeners ran
  } cases[] = {
      {"all arrive", {{"a", false, "/pic/0.png"}, {"b", false, "/pic/1.png"}, {"c", true, "/pic/2.png"}}, 2, 3, 1},
      {"a failed picture never reports", {{"a", false, "/pic/0.png"}, {"b", false, "/bomb.png"}}, 2, 1, 0},
      {"featured fills the gap", {{"a", false, "/pic/0.png"}, {"b", false, "/status/404"}, {"c", true, "/pic/2.png"}}, 2, 2, 1},
      {"no rotation games", {{"c", true, "/pic/2.png"}}, 0, 1, 0},
      {"two featured, the later wins", {{"a", false, "/pic/0.png"}, {"f1", true, "/pic/1.png"}, {"f2", true, "/pic/2.png"}}, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime = std::make_unique<engine::Runtime>();
    engine::Assets::Install(*runtime, AssetRoot());
    ShortLimits();
    server.Put("/case.json", Feed(c.games));
    engine::LogCapture log;
    int ready = 0;
    InGamePromotion* p = Begin(server.Url("/case.json"));
    p->del_ItemPromotionGame.Add([&] { ++ready; });
    ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
    EXPECT_EQ(p->ref_games.size(), c.rotation);
    EXPECT_EQ(p->tocheck.size(), c.arrived);
    EXPECT_EQ(ready, c.ready);
    EXPECT_EQ(p->isInitialized, c.ready > 0);
    if (c.arrived < c.games.size()) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "WWW Error: "));
    }
  }
  // The last case: the later featured record replaced the earlier one.
  InGamePromotion* p = InGamePromotion::Instance();
  ASSERT_TRUE(p->staticGame);
  EXPECT_EQ(p->staticGame->myData.bundle_id, "f2");
  EXPECT_EQ(p->GetItemGame(), p->staticGame.get());
}

TEST_F(PromotionTest, WithoutAFeaturedGameOneRandomRotationTileIsFeaturedForGood) {
  server.Put("/rot.json", Feed({{"a", false, "/pic/0.png"}, {"b", false, "/pic/1.png"}, {"c", false, "/pic/2.png"}}));
  InGamePromotion* p = Begin(server.Url("/rot.json"));
  ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
  EXPECT_FALSE(p->staticGame);
  ItemGame* first = p->GetItemGame();
  ASSERT_TRUE(first);
  EXPECT_NE(std::find(p->ref_games.begin(), p->ref_games.end(), engine::Ref<ItemGame>(first)), p->ref_games.end());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p->GetItemGame(), first);
}

// The test scene's two areas: the featured copy drawn first under the frame, the rotation one tile at
// a time for 2 to 4 s each; taps on copies open their link.
TEST_F(PromotionTest, AreasShowTheFeaturedTileAndRotateTheOthers) {
  server.Put("/three.json", Feed({{"a", false, "/pic/0.png"}, {"b", false, "/pic/1.png"}, {"c", false, "/pic/3.png"},
                                  {"f", true, "/pic/2.png"}}));
  game::PromotionSettings::urlOverride = server.Url("/three.json");
  engine::LogCapture dbg;
  ASSERT_TRUE(runtime->LoadSceneNow("PromotionTest"));
  auto* featured = Area(game::PromotionType::Static);
  auto* rotation = Area(game::PromotionType::Dynamic);
  ASSERT_TRUE(featured && rotation);
  struct D { engine::LogCapture& l; ~D() { if (std::getenv("PROMO_DEBUG")) for (const auto& r : l.records()) std::fprintf(stderr, "LOG %s\n", r.message.c_str()); } } d{dbg};
  Step();
  EXPECT_EQ(featured->parent->alpha, 0.f);  // nothing shows before the tiles are ready
  InGamePromotion* p = InGamePromotion::Instance();
  ASSERT_TRUE(StepUntil([&] { return p->isInitialized && rotation->games.size() == 3; }));
  ASSERT_TRUE(StepUntil([&] { return featured->parent->alpha == 1.f; }, 2.0));

  ASSERT_TRUE(featured->game);
  EXPECT_EQ(featured->game->myData.bundle_id, "f");
  EXPECT_EQ(featured->game->transform().GetSiblingIndex(), 0);  // under the frame and the titles
  // The featured picture may come after readiness (which counts rotation pictures): the copy gets it
  // when it arrives.
  EXPECT_TRUE(StepUntil([&] { return featured->game->image()->sprite != nullptr; }, 3.0));
  EXPECT_EQ(rotation->parent->alpha, 1.f);

  // Which copy shows, frame by frame, for 30 s of game time.
  auto shown = [&] {
    int which = -1, count = 0;
    for (size_t k = 0; k < rotation->games.size(); ++k)
      if (rotation->games[k]->GetComponent<engine::ui::CanvasGroup>()->alpha == 1.f) which = static_cast<int>(k), ++count;
    return count == 1 ? which : -2;
  };
  std::vector<std::pair<int, double>> runs;  // (copy, seconds shown)
  for (int f = 0; f < 1500; ++f) {
    int k = shown();
    ASSERT_GE(k, 0) << "exactly one copy shows at a time";
    if (runs.empty() || runs.back().first != k) runs.push_back({k, 0.0});
    runs.back().second += 0.02;
    Step();
  }
  ASSERT_GE(runs.size(), 8u);
  for (size_t i = 1; i + 1 < runs.size(); ++i) {  // the first and last runs are cut by the window
    EXPECT_EQ(runs[i].first, (runs[i - 1].first + 1) % 3);
    EXPECT_GE(runs[i].second, 1.99);
    EXPECT_LE(runs[i].second, 4.01);
  }

  // A tap on a copy opens its game's link; the hidden copies take no taps.
  int k = shown();
  for (const auto& g : rotation->games) g->btn_Game->Press();
  featured->game->btn_Game->Press();
  ASSERT_TRUE(StepUntil([&] { return Opened().size() == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrong third one
  EXPECT_EQ(Opened(), (std::vector<std::string>{"https://games.example/" + rotation->games[k]->myData.bundle_id,
                                                "https://games.example/f"}));

  featured->OnExit();
  EXPECT_EQ(featured->parent->alpha, 0.f);
}

TEST_F(PromotionTest, AtTimeScaleZeroADynamicAreaShowsOneTileAndAStaticOneWaitsForTime) {
  server.Put("/two.json", Feed({{"a", false, "/pic/0.png"}, {"b", false, "/pic/1.png"}}));
  InGamePromotion* p = Begin(server.Url("/two.json"));
  ASSERT_TRUE(StepUntil([&] { return p->isInitialized; }));
  runtime->time().timeScale = 0.f;
  ASSERT_TRUE(runtime->LoadSceneNow("PromotionTest"));
  auto* featured = Area(game::PromotionType::Static);
  auto* rotation = Area(game::PromotionType::Dynamic);
  Steps(30);
  EXPECT_TRUE(rotation->games.empty());  // no rotation
  EXPECT_EQ(rotation->parent->alpha, 1.f);
  auto copies = rotation->gameObject().GetComponentsInChildren<ItemGame>(true);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->myData.bundle_id, p->GetItemGame()->myData.bundle_id);
  // The featured routine waits 0.1 s of game time, which does not pass at time scale 0.
  EXPECT_EQ(featured->parent->alpha, 0.f);
  runtime->time().timeScale = 1.f;
  Steps(10);
  EXPECT_EQ(featured->parent->alpha, 1.f);
  EXPECT_EQ(featured->game->myData.bundle_id, copies[0]->myData.bundle_id);  // the same game everywhere
}

// Whatever the server sends: no crash, nothing but http(s) opened, memory bounded, frames go on.
TEST_F(PromotionTest, HostileFeedsLeaveTheGameRunning) {
  struct Case {
    const char* name;
    std::string url;
    size_t tiles;
    const char* logged;
  } cases[] = {
      {"one byte a second", server.Url("/drip.json"), 0, "imeout"},
      {"200 MB announced", server.Url("/huge"), 0, "body larger than 262144 bytes"},
      {"200 MB chunked", server.Url("/huge-chunked"), 0, "body larger than 262144 bytes"},
      {"truncated", server.Url("/truncated.json"), 0, "artial"},
      {"wrong types", server.Url("/wrong-types.json"), 2, "\"status\" is a string, not a boolean"},
      {"100 000 deep", server.Url("/deep.json"), 0, "nested deeper than 16 levels"},
      {"redirect to file", server.Url("/redirect-file"), 0, "rotocol"},
      {"404", server.Url("/status/404"), 0, "HTTP 404"},
      {"500", server.Url("/status/500"), 0, "HTTP 500"},
      {"reset mid-body", server.ResetUrl(), 0, "reset"},
      {"a web page, not a feed", server.Url("/not-a-picture.png"), 0, "not valid JSON"},
      {"hostile links", server.Url("/bad-links.json"), 7, "WWW Error: "},
  };
  long before = ResidentKilobytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime = std::make_unique<engine::Runtime>();
    engine::Assets::Install(*runtime, AssetRoot());
    ShortLimits();
    engine::LogCapture log;
    InGamePromotion* p = Begin(c.url);
    uint64_t frames = runtime->time().frameCount;
    ASSERT_TRUE(StepUntil([&] { return Settled(p); }, 6.0));
    EXPECT_GT(runtime->time().frameCount, frames);  // the game kept running meanwhile
    EXPECT_EQ(p->transform().childCount(), static_cast<int>(c.tiles));
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    for (const auto& r : log.records()) EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    // Tap every tile: only the one http(s) link may reach the opener.
    for (auto* t : p->gameObject().GetComponentsInChildren<ItemGame>(true)) t->btn_Game->Press();
    if (c.tiles == 7) {
      ASSERT_TRUE(StepUntil([&] { return !Opened().empty(); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a wrong second one
      EXPECT_EQ(Opened(), (std::vector<std::string>{"HTTPS://games.example/ok"}));
      EXPECT_EQ(p->tocheck.size(), 1u);  // only the good picture arrived
    }
  }
  EXPECT_LT(ResidentKilobytes() - before, 64 * 1024);  // a 200 MB body was never held
}

TEST_F(PromotionTest, TheCacheShowsTheLastFeedAtOnceAndWithoutANetwork) {
  engine::Application::SetPersistentDataPath(dir.string());
  fs::path cache = dir / "promotion";
  // A thumbnail URL that tries to climb out of the cache folder names a file like any other.
  server.Put("/climb/../../../x.png", HostileServer::TilePicture(4), "image/png");
  server.Put("/v1.json", Feed({{"a", false, "/pic/0.png"}, {"b", false, "/pic/1.png"}, {"f", true, "/pic/2.png"}}));
  {
    InGamePromotion* p = Begin(server.Url("/v1.json"));
    ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
    EXPECT_EQ(p->tilesSource(), "network");
  }
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files.size(), 4u);  // the feed and three pictures
  auto cacheName = [](const std::string& f) {
    if (f == "feed.json") return true;
    return f.size() == 20 && f.substr(16) == ".img" &&
           f.find_first_not_of("0123456789abcdef") == 16;  // 16 hex digits, then the extension
  };
  for (const auto& f : files) EXPECT_TRUE(cacheName(f)) << f;

  // Next start, no network: the cached tiles, ready within a few frames.
  runtime = std::make_unique<engine::Runtime>();
  engine::Assets::Install(*runtime, AssetRoot());
  ShortLimits();
  {
    int picturesBefore = server.Hits("/pic/0.png");
    InGamePromotion* p = Begin("http://127.0.0.1:1/feed.json");
    EXPECT_EQ(p->tilesSource(), "cache");
    EXPECT_EQ(p->ref_games.size(), 2u);
    ASSERT_TRUE(StepUntil([&] { return p->isInitialized; }, 3.0));
    EXPECT_EQ(server.Hits("/pic/0.png"), picturesBefore);
    ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
    EXPECT_EQ(p->ref_games.size(), 2u);  // the failed download changed nothing
  }

  // Next start, a new feed: this run keeps the cached tiles, the cache takes the new feed and its
  // new picture for the start after.
  server.Put("/v2.json", Feed({{"a", false, "/pic/0.png"}, {"d", false, "/climb/..%2F..%2F..%2Fx.png"}}));
  runtime = std::make_unique<engine::Runtime>();
  engine::Assets::Install(*runtime, AssetRoot());
  ShortLimits();
  {
    InGamePromotion* p = Begin(server.Url("/v2.json"));
    ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
    EXPECT_EQ(p->tilesSource(), "cache");
    EXPECT_EQ(p->ref_games.size(), 2u);
    EXPECT_EQ(p->ref_games[1]->myData.bundle_id, "b");
  }
  runtime = std::make_unique<engine::Runtime>();
  engine::Assets::Install(*runtime, AssetRoot());
  ShortLimits();
  {
    InGamePromotion* p = Begin("http://127.0.0.1:1/feed.json");
    ASSERT_TRUE(StepUntil([&] { return p->isInitialized; }, 3.0));
    EXPECT_EQ(p->ref_games[1]->myData.bundle_id, "d");
    EXPECT_TRUE(p->ref_games[1]->image()->sprite);
  }
  // Pictures the kept feed no longer names are gone; nothing was written outside the cache folder.
  size_t pictures = 0;
  for (const auto& e : fs::directory_iterator(cache)) pictures += e.path().extension() == ".img";
  EXPECT_EQ(pictures, 2u);
  EXPECT_FALSE(fs::exists(dir / "x.png"));

  // A broken cache is no cache: garbage feed, a picture that is not one.
  std::ofstream(cache / "feed.json") << "[{\"name\": ";
  runtime = std::make_unique<engine::Runtime>();
  engine::Assets::Install(*runtime, AssetRoot());
  ShortLimits();
  {
    engine::LogCapture log;
    InGamePromotion* p = Begin("http://127.0.0.1:1/feed.json");
    EXPECT_EQ(p->tilesSource(), "");
    ASSERT_TRUE(StepUntil([&] { return Settled(p); }));
    EXPECT_EQ(p->transform().childCount(), 0);
    EXPECT_TRUE(log.Contains("not valid JSON"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  }
}

}  // namespace
