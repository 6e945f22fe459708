// The house-ad service: what each outcome does to interstitials, rewarded videos and banners, the
// rewarded callback (once, never in the frame it was asked, "completed" only after the countdown), the
// overlay's pictures and close button, consent, and the consent test screen.
#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Find.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/menus/AdOverlay.h"
#include "game/menus/AdService.h"
#include "game/menus/AdsTest.h"
#include "support/Fixture.h"

using game::AdOutcome;
using game::AdService;

namespace {

// Plays ads through the service on a stepped 1/60 s clock and compares what the service reports
// with what the overlay displays. The service is one shared object, so a test begins from a reset
// service, an in-memory preference store and a 1280x720 screen. Rewarded requests carry a
// recorder: a test asks, steps frames, then reads how often, when and with what result it was
// called. The chosen outcome decides whether an ad ends by itself, is passed over or waits for its
// close button.
class AdServiceTest : public crumple_test::RuntimeTest {
 protected:
  // The base SetUp has to come first, because the UI system is installed on the runtime it leaves
  // in place.
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::PlayerPrefs::Use(engine::PrefsStore::InMemory());
    engine::Screen::SetSize(1280, 720);
    engine::ui::UISystem::Install(*runtime);
    engine::Application::SetHeadless(false);
    AdService::Get().Reset();
  }
  // The headless flag is static and one test switches it on, so it is switched off again here
  // before the next test can see it. The preference store is closed last, after the runtime's
  // teardown.
  void TearDown() override {
    AdService::Get().Reset();
    engine::Application::SetHeadless(false);
    RuntimeTest::TearDown();
    engine::PlayerPrefs::Close();
  }
  std::string AssetRoot() const override { return CRUMPLE_SOURCE_ASSETS; }
  /// Frames of 1/60 s (the overlay counts real time).
  void Seconds(float s) {
    // Adding 0.5 rounds to the nearest whole frame: 2.9 s gives 174 steps even if the float
    // product falls just below 174.
    for (int i = 0, n = static_cast<int>(s * 60.f + 0.5f); i < n; ++i) Step(1.f / 60.f);
  }
  // A count rather than a flag, so that a second call of the same callback shows up.
  struct Result {
    int calls = 0;
    bool completed = false;
    std::string advertiser;
    uint64_t frame = 0;
  };
  // The callback holds r by reference, so the Result must live until the request has been answered
  // or dropped.
  AdService::RewardedCallback Record(Result& r) {
    return [&r](bool completed, const std::string& advertiser) {
      ++r.calls;
      r.completed = completed;
      r.advertiser = advertiser;
      r.frame = engine::Time::frameCount();
    };
  }
  AdService& ads = AdService::Get();
};

TEST_F(AdServiceTest, CompleteRunsEachCountdownAndClosesItself) {
  ads.SetOutcome(AdOutcome::Complete);
  ads.ShowInterstitial();
  Step(1.f / 60.f);
  EXPECT_EQ(ads.showing(), AdService::Showing::Interstitial);
  // With the frame above this makes 175 frames, about 2.92 s, still short of 3 s; the next 0.2 s
  // takes it to about 3.12 s.
  Seconds(2.9f);
  EXPECT_EQ(ads.showing(), AdService::Showing::Interstitial);
  Seconds(0.2f);
  EXPECT_EQ(ads.showing(), AdService::Showing::Nothing) << "closed itself after its 3 s";

  Result r;
  ads.ShowRewardedVideo(Record(r));
  // 7.9 s stays inside the eight-second countdown and the following 0.3 s passes its end; the
  // extra second after that would expose a repeated call.
  Seconds(7.9f);
  EXPECT_EQ(r.calls, 0) << "still running";
  Seconds(0.3f);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.advertiser, "Crumple House Ads");
  Seconds(1.f);
  EXPECT_EQ(r.calls, 1) << "once";
}

TEST_F(AdServiceTest, SkipAndNoneNeverCompleteAndNeverAnswerInTheFrameOfTheRequest) {
  struct Case {
    AdOutcome outcome;
    bool shown;
  } cases[] = {{AdOutcome::Skip, true}, {AdOutcome::None, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdService::OutcomeName(c.outcome));
    // The cases share one service, so what the previous case left in it is cleared before the next
    // outcome is set.
    ads.Reset();
    ads.SetOutcome(c.outcome);
    Step(1.f / 60.f);
    ads.ShowInterstitial();
    EXPECT_EQ(ads.showing() == AdService::Showing::Interstitial, c.shown);
    // Two frames are enough for a skipped interstitial to appear and go; with None there was
    // nothing to close.
    Step(1.f / 60.f);
    Step(1.f / 60.f);
    EXPECT_EQ(ads.showing(), AdService::Showing::Nothing);
    Result r;
    // Read before the request, so the strict comparison below proves that the callback ran in a
    // later frame.
    uint64_t asked = engine::Time::frameCount();
    ads.ShowRewardedVideo(Record(r));
    EXPECT_EQ(r.calls, 0) << "never inside the call";
    Step(1.f / 60.f);
    Step(1.f / 60.f);
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.completed);
    EXPECT_GT(r.frame, asked);
    ads.ShowBanner(game::BannerPosition::Top, game::BannerType::Standard);
    EXPECT_FALSE(ads.bannerVisible()) << "no banner when ads are skipped or unavailable";
  }
}

TEST_F(AdServiceTest, APlayerWatchesToTheEndOrSkipsAndTheOverlayShowsTheAd) {
  ads.Initialize();
  EXPECT_EQ(ads.outcome(), AdOutcome::Player) << "the setting";
  Result early, watched, busy;
  ads.ShowRewardedVideo(Record(early));
  Seconds(0.5f);
  auto* overlay = engine::FindObjectOfType<game::AdOverlay>();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->Rewarded);
  EXPECT_TRUE(overlay->Rewarded->activeSelf());
  // About 7.5 s of the eight remain, which the label shows as 8.
  EXPECT_EQ(overlay->RewardedCountdown->text, "Reward in 8 s");
  EXPECT_FALSE(overlay->RewardedHeadline->text.empty());
  // A request made while a video is open is answered as not completed and leaves the open one
  // alone: early gets its own answer only after its close button is pressed.
  ads.ShowRewardedVideo(Record(busy));
  Seconds(0.1f);
  EXPECT_EQ(busy.calls, 1);
  EXPECT_FALSE(busy.completed) << "one video at a time";
  overlay->RewardedClose->Press();  // skipped after 0.6 s
  Seconds(0.1f);
  EXPECT_EQ(early.calls, 1);
  EXPECT_FALSE(early.completed);
  EXPECT_FALSE(overlay->Rewarded->activeSelf());

  ads.ShowRewardedVideo(Record(watched));
  // The countdown is over after 8.5 s, yet with the Player outcome the callback still waits for
  // the press; under Complete it would have come by now.
  Seconds(8.5f);
  EXPECT_EQ(watched.calls, 0) << "a player closes it";
  EXPECT_EQ(overlay->RewardedCountdown->text, "Reward earned!");
  EXPECT_EQ(overlay->RewardedCloseLabel->text, "CLOSE");
  overlay->RewardedClose->Press();
  Seconds(0.1f);
  EXPECT_TRUE(watched.completed);

  ads.ShowInterstitial();
  Seconds(1.f);
  EXPECT_FALSE(overlay->InterstitialClose->interactable) << "closable after its countdown";
  // One second in, the button is not interactable, so this press must change nothing. After 2.5 s
  // more, 3.5 s in all, the same press closes the ad at once, without a step.
  overlay->InterstitialClose->Press();
  EXPECT_EQ(ads.showing(), AdService::Showing::Interstitial);
  Seconds(2.5f);
  EXPECT_TRUE(overlay->InterstitialClose->interactable);
  overlay->InterstitialClose->Press();
  EXPECT_EQ(ads.showing(), AdService::Showing::Nothing);

  ads.ShowBanner(game::BannerPosition::Bottom, game::BannerType::Smart);
  Step(1.f / 60.f);
  auto* banner = overlay->Banner->GetComponent<engine::ui::RectTransform>();
  EXPECT_TRUE(overlay->Banner->activeSelf());
  EXPECT_EQ(banner->anchorMin, engine::Vector2(0, 0)) << "smart: the screen's width, at the bottom";
  EXPECT_EQ(banner->anchorMax, engine::Vector2(1, 0));
  ads.HideBanner();
  Step(1.f / 60.f);
  EXPECT_FALSE(overlay->Banner->activeSelf());
}

TEST_F(AdServiceTest, HeadlessPlayerRunsAsSkipAndTheOverlaySurvivesSceneLoads) {
  engine::Application::SetHeadless(true);
  // No outcome has been set since the reset, so this is the headless default; an outcome set
  // explicitly takes precedence over it.
  EXPECT_EQ(ads.outcome(), AdOutcome::Skip);
  ads.SetOutcome(AdOutcome::Complete);
  EXPECT_EQ(ads.outcome(), AdOutcome::Complete) << "the option wins";
  ads.ShowInterstitial();
  auto* overlay = engine::FindObjectOfType<game::AdOverlay>();
  ASSERT_NE(overlay, nullptr);
  // The overlay has to sit in the kept-alive scene, or loading another scene would take it away.
  EXPECT_EQ(overlay->gameObject().scene(), &runtime->keptAliveScene());
}

TEST_F(AdServiceTest, ConsentIsStoredAndTheTestScreenAsksForItFirst) {
  EXPECT_FALSE(ads.IsUserConsentSet());
  // Storing a refusal separates the two questions: consent has been answered, but it has not been
  // given.
  ads.SetUserConsent(false);
  EXPECT_TRUE(ads.IsUserConsentSet());
  EXPECT_FALSE(ads.HasUserConsent());

  ads.SetOutcome(AdOutcome::None);
  ASSERT_TRUE(runtime->LoadSceneNow("AdsTest"));
  Step(1.f / 60.f);
  auto* screen = engine::FindObjectOfType<game::AdsTest>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->StatusText->text, "User Consent is set");
  // The refusal stored above has become a grant once the test screen has run its first frame.
  EXPECT_TRUE(ads.HasUserConsent());
  EXPECT_TRUE(game::AdOverlay::ShowDebugLog);
  screen->BannerButton->Press();
  EXPECT_EQ(screen->StatusText->text, "Showing Banner ad");
  screen->InterstitialButton->Press();
  EXPECT_EQ(screen->StatusText->text, "Showing interstitial");
  screen->RewardedButton->Press();
  EXPECT_EQ(screen->StatusText->text, "Showing rewarded ad");
  // The None outcome answers in a later frame, so the status first reads as showing and changes
  // only after these six frames.
  Seconds(0.1f);
  EXPECT_EQ(screen->StatusText->text, "not available this moment");
  ASSERT_FALSE(ads.debugLines().empty());
  EXPECT_EQ(ads.debugLines().back(), "Closed rewarded from: Crumple House Ads -> Completed False");

  // The key is removed while the screen is open, which shows that a press looks at the stored
  // consent again instead of relying on what was found at the start.
  engine::PlayerPrefs::DeleteKey("AdConsent");
  screen->InterstitialButton->Press();
  EXPECT_EQ(screen->StatusText->text, "Consent is not set");
}

}  // namespace
