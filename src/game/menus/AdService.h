#pragma once
// The advertising service: one process-wide instance (AdService::Get()) that any script may call at any
// time. It is a local house-ad service with no network: banners, interstitials and rewarded videos are
// drawn by the game (AdOverlay, its own screen-space canvas above everything, kept across scene loads)
// and advertise the game's own cars and modes (AdSettings' creatives).
//
// Every call is fire-and-forget and writes one line to the log ("ads: ShowInterstitial: shown, closes
// after 3.0 s"); nothing in the game waits for an ad: the game keeps running under an interstitial, and
// the rewarded callback is the only result. How ads end is fixed by AdOutcome (the setting
// AdSettings.Outcome, or --ads complete|skip|none).
//
// Rewarded videos: the callback runs once, when the video closes, on the main thread in a later frame
// (never inside ShowRewardedVideo), with completed = true only when the countdown ran out before it
// closed, and the advertiser's name. A request while a video is running gets (false, advertiser) at
// once in the next frame; the running one goes on.
//
// Consent lives in the persistent store under "AdConsent" (absent: not set; 1 given; 0 refused).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/menus/AdSettings.h"

namespace game {

class AdOverlay;

enum class BannerPosition { Top, Bottom };
enum class BannerType { Standard, Smart };  ///< Standard 728 × 90 centred; Smart: the screen's width

class AdService {
 public:
  using RewardedCallback = std::function<void(bool completed, const std::string& advertiser)>;

  enum class Showing { Nothing, Interstitial, Rewarded };

  static AdService& Get();

  // ---- the calls the game makes ----
  void Initialize();
  void HideBanner();
  void ShowBanner(BannerPosition position, BannerType type);
  void ShowInterstitial();
  void ShowRewardedVideo(RewardedCallback onClosed);
  /// A line in the service's on-screen debug log (and the game's log).
  void DebugLog(const std::string& line);
  void SetUserConsent(bool consent);
  /// Whether the user has answered the consent question at all.
  bool IsUserConsentSet() const;
  bool HasUserConsent() const;

  // ---- configuration ----
  /// Fixes how ads end (the option --ads); until set, AdSettings.Outcome holds (Player as Skip headless).
  void SetOutcome(AdOutcome outcome);
  void ClearOutcomeOverride();
  AdOutcome outcome() const;
  /// Text form of an outcome ("complete", "skip", "none", "player"); false for anything else.
  static bool ParseOutcome(const std::string& text, AdOutcome& out);
  static const char* OutcomeName(AdOutcome outcome);

  // ---- state (the overlay draws it; tests read it) ----
  bool initialized() const { return initialized_; }
  bool bannerVisible() const { return bannerVisible_; }
  BannerPosition bannerPosition() const { return bannerPosition_; }
  BannerType bannerType() const { return bannerType_; }
  Showing showing() const { return showing_; }
  /// True for an ad that closes at its next tick (skip): it is never drawn, so it cannot take a tap.
  bool closingAtOnce() const { return closeAtNextTick_; }
  /// Real seconds the current interstitial or video has been shown.
  float shownFor() const { return elapsed_; }
  /// Seconds left of the current countdown (0 when it has run out or nothing is shown).
  float countdownLeft() const;
  /// Index into the creatives of what is shown (banner and full-screen ads rotate separately).
  int bannerCreative() const { return bannerCreative_; }
  int fullCreative() const { return fullCreative_; }
  const std::vector<std::string>& debugLines() const { return debugLines_; }
  /// Number of interstitials and videos shown since the process started (reports, tests).
  int interstitialsShown() const { return interstitialsShown_; }
  int rewardedShown() const { return rewardedShown_; }
  const AdSettings& settings() const;

  /// The close button of the interstitial or video (the overlay's button, or a test).
  void Close();
  /// Advances countdowns by real seconds and runs due callbacks (the overlay calls it every frame).
  void Tick(float realSeconds);
  /// Forgets every ad, callback and override (tests; a new runtime).
  void Reset();

 private:
  AdService() = default;
  void EnsureOverlay();
  void Finish(bool completed);
  void RunDueCallbacks(uint64_t now);
  void Log(const std::string& call, const std::string& what) const;

  bool initialized_ = false;
  bool bannerVisible_ = false;
  BannerPosition bannerPosition_ = BannerPosition::Top;
  BannerType bannerType_ = BannerType::Standard;
  Showing showing_ = Showing::Nothing;
  float elapsed_ = 0.f;
  float bannerElapsed_ = 0.f;
  int bannerCreative_ = 0, fullCreative_ = 0;
  bool closeAtNextTick_ = false;
  RewardedCallback rewarded_;
  struct Due {
    RewardedCallback fn;
    bool completed = false;
    uint64_t frame = 0;  // the frame of the request: run in a later one
  };
  std::vector<Due> due_;
  uint64_t shownAt_ = 0;
  std::vector<std::string> debugLines_;
  bool outcomeOverridden_ = false;
  AdOutcome outcome_ = AdOutcome::Player;
  int interstitialsShown_ = 0, rewardedShown_ = 0;
  engine::Ref<AdOverlay> overlay_;
};

}  // namespace game
