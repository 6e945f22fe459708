/*
 * Simulates an ad service with house ads: requests change the state here, AdOverlay draws it and
 * calls Tick each frame, and Tick rotates the banner, ends full-screen ads and delivers reward
 * callbacks. At most one full-screen ad is held at a time. The outcome setting decides whether an
 * ad is shown, skipped, run to its end or left for the player to close. Reward results go through
 * the due_ queue, so a caller never gets its callback from inside its own request.
 */
#include "game/menus/AdService.h"

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "game/menus/AdOverlay.h"

namespace game {

namespace {

constexpr const char* kConsentKey = "AdConsent";

/// Used when the assets hold no "AdSettings" resource (test data folders).
const AdSettings& BuiltInSettings() {
  static const AdSettings* s = [] {
    auto* a = new AdSettings();  // process lifetime: never freed
    // At least one creative is needed here, because callers take indices modulo the list's size.
    a->Creatives.push_back({"CRUMPLE", "Four cars, two modes, every dent for real.", "textures/ui/car_top.png",
                            engine::Color(0.95f, 0.55f, 0.15f, 1.f)});
    return a;
  }();
  return *s;
}

// Stamps requests so that Tick can tell older frames from the current one. Without a runtime it is
// 0, and since 0 is not less than 0, nothing then counts as older.
uint64_t Frame() { return engine::Runtime::TryCurrent() ? engine::Time::frameCount() : 0; }

engine::Ref<AdSettings>& LoadedSettings() {
  static engine::Ref<AdSettings> s;
  return s;
}

}  // namespace

void AdCreative::Reflect(engine::Fields<AdCreative>& f) {
  f("Headline", &AdCreative::Headline)("Body", &AdCreative::Body)("Icon", &AdCreative::Icon)("Accent", &AdCreative::Accent);
}

void AdSettings::Reflect(engine::Fields<AdSettings>& f) {
  f("Outcome", &AdSettings::Outcome)("InterstitialSeconds", &AdSettings::InterstitialSeconds)(
      "RewardedSeconds", &AdSettings::RewardedSeconds)("BannerRotateSeconds", &AdSettings::BannerRotateSeconds)(
      "Advertiser", &AdSettings::Advertiser)("Creatives", &AdSettings::Creatives);
}

AdService& AdService::Get() {
  static AdService service;
  return service;
}

// Looks the resource up on first use and keeps it. While none is found the lookup is repeated on
// each call, but the warning is logged only once.
const AdSettings& AdService::settings() const {
  engine::Ref<AdSettings>& loaded = LoadedSettings();
  if (!loaded && engine::Runtime::TryCurrent()) {
    std::string error;
    static bool warned = false;
    if (auto* s = dynamic_cast<AdSettings*>(engine::Assets::Get().Resource("AdSettings", error))) loaded = s;
    else if (!warned) {
      warned = true;
      engine::Log::Warning("ads: no AdSettings resource ({}); the built-in house ad is used", error);
    }
  }
  const AdSettings* s = loaded.get();
  // A resource without creatives is passed over as a whole, its times and outcome included. The
  // returned list is therefore never empty, which the modulo and index operations below rely on.
  return s && !s->Creatives.empty() ? *s : BuiltInSettings();
}

// Compares with the names from OutcomeName, case included, and leaves out untouched when nothing
// matches. A new outcome has to be added both to this list and to that switch.
bool AdService::ParseOutcome(const std::string& text, AdOutcome& out) {
  for (AdOutcome o : {AdOutcome::Player, AdOutcome::Complete, AdOutcome::Skip, AdOutcome::None})
    if (text == OutcomeName(o)) {
      out = o;
      return true;
    }
  return false;
}

const char* AdService::OutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Player: return "player";
    case AdOutcome::Complete: return "complete";
    case AdOutcome::Skip: return "skip";
    case AdOutcome::None: return "none";
  }
  return "?";
}

void AdService::SetOutcome(AdOutcome outcome) {
  outcomeOverridden_ = true;
  outcome_ = outcome;
}

void AdService::ClearOutcomeOverride() { outcomeOverridden_ = false; }

AdOutcome AdService::outcome() const {
  AdOutcome o = outcomeOverridden_ ? outcome_ : settings().Outcome;
  // Applied after the override, so even an explicit Player becomes Skip in a headless run, where
  // no one could press the close button. Complete and None stay as they are.
  if (o == AdOutcome::Player && engine::Application::isHeadless()) o = AdOutcome::Skip;
  return o;
}

void AdService::Log(const std::string& call, const std::string& what) const {
  engine::Log::Info("ads: {} [{}]: {}", call, OutcomeName(outcome()), what);
}

void AdService::EnsureOverlay() {
  // Checked again at each request, so an overlay that could not be made before a runtime existed
  // is made later. None is created during shutdown.
  if (overlay_ || !engine::Runtime::TryCurrent() || engine::Runtime::Current().isQuitting()) return;
  overlay_ = AdOverlay::Create();
}

// Can be called repeatedly; a later call only checks the overlay and logs.
void AdService::Initialize() {
  EnsureOverlay();
  Log("Initialize", initialized_ ? "already initialised" : "ready (house ads, no network)");
  initialized_ = true;
}

void AdService::HideBanner() {
  Log("HideBanner", bannerVisible_ ? "banner hidden" : "no banner was shown");
  bannerVisible_ = false;
}

void AdService::ShowBanner(BannerPosition position, BannerType type) {
  EnsureOverlay();
  const char* where = position == BannerPosition::Top ? "top" : "bottom";
  const char* kind = type == BannerType::Standard ? "standard" : "smart";
  AdOutcome o = outcome();
  // Returns before any state changes, so a banner that is already up stays up with its old
  // position and type.
  if (o == AdOutcome::None || o == AdOutcome::Skip) {
    Log("ShowBanner", fmt::format("{} {} banner not shown", where, kind));
    return;
  }
  // Only a hidden banner restarts the rotation time; moving a visible one or changing its type
  // leaves its creative's remaining time alone.
  if (!bannerVisible_) bannerElapsed_ = 0.f;
  bannerVisible_ = true;
  bannerPosition_ = position;
  bannerType_ = type;
  Log("ShowBanner", fmt::format("{} {} banner shown: \"{}\"", where, kind,
                                settings().Creatives[static_cast<size_t>(bannerCreative_) % settings().Creatives.size()].Headline));
}

// Shows an interstitial only when no full-screen ad is up; otherwise the request is logged and
// dropped. There is no callback, so the caller is not told.
void AdService::ShowInterstitial() {
  EnsureOverlay();
  AdOutcome o = outcome();
  if (o == AdOutcome::None) {
    Log("ShowInterstitial", "no ad available; nothing shown");
    return;
  }
  if (showing_ != Showing::Nothing) {
    Log("ShowInterstitial", showing_ == Showing::Interstitial ? "one is already shown" : "a video is running; not shown");
    return;
  }
  showing_ = Showing::Interstitial;
  elapsed_ = 0.f;
  ++interstitialsShown_;
  // Advances before showing: with three creatives, the first ad after a reset uses entry 1, then
  // come 2 and 0. Interstitials and videos share this index.
  fullCreative_ = (fullCreative_ + 1) % static_cast<int>(settings().Creatives.size());
  // A skipped ad is still counted and held as showing until a tick in a later frame ends it.
  closeAtNextTick_ = o == AdOutcome::Skip;
  shownAt_ = Frame();
  std::string what = o == AdOutcome::Skip     ? "shown; closed at once"
                     : o == AdOutcome::Complete ? fmt::format("shown; closes itself after {:.1f} s", settings().InterstitialSeconds)
                                                : fmt::format("shown; can be closed after {:.1f} s", settings().InterstitialSeconds);
  Log("ShowInterstitial", fmt::format("\"{}\" {}", settings().Creatives[static_cast<size_t>(fullCreative_)].Headline, what));
}

// Accepts a callback that receives the result later, from Tick. A refused request is queued as not
// watched, so its caller still gets an answer.
void AdService::ShowRewardedVideo(RewardedCallback onClosed) {
  EnsureOverlay();
  AdOutcome o = outcome();
  if (o == AdOutcome::None) {
    Log("ShowRewardedVideo", "no video available; reported as not watched");
    due_.push_back({std::move(onClosed), false, Frame()});
    return;
  }
  if (showing_ == Showing::Rewarded) {
    Log("ShowRewardedVideo", "a video is already running; this request is reported as not watched");
    due_.push_back({std::move(onClosed), false, Frame()});
    return;
  }
  // Unlike a running video, an interstitial is replaced; it has no callback waiting, so its state
  // can simply be overwritten.
  if (showing_ == Showing::Interstitial) Log("ShowRewardedVideo", "the interstitial gives way to the video");
  showing_ = Showing::Rewarded;
  elapsed_ = 0.f;
  ++rewardedShown_;
  rewarded_ = std::move(onClosed);
  fullCreative_ = (fullCreative_ + 1) % static_cast<int>(settings().Creatives.size());
  closeAtNextTick_ = o == AdOutcome::Skip;
  shownAt_ = Frame();
  std::string what = o == AdOutcome::Skip     ? "shown; closed at once, not watched"
                     : o == AdOutcome::Complete ? fmt::format("shown; runs {:.1f} s to the end", settings().RewardedSeconds)
                                                : fmt::format("shown; watched once its {:.1f} s have run", settings().RewardedSeconds);
  Log("ShowRewardedVideo", fmt::format("\"{}\" {}", settings().Creatives[static_cast<size_t>(fullCreative_)].Headline, what));
}

void AdService::DebugLog(const std::string& line) {
  engine::Log::Info("ads: DebugLog: {}", line);
  debugLines_.push_back(line);
  constexpr size_t kKept = 12;
  // Drops the oldest lines: the 13th entry pushes out the first, leaving 12.
  if (debugLines_.size() > kKept) debugLines_.erase(debugLines_.begin(), debugLines_.end() - kKept);
}

void AdService::SetUserConsent(bool consent) {
  engine::PlayerPrefs::SetInt(kConsentKey, consent ? 1 : 0);
  Log("SetUserConsent", consent ? "consent given" : "consent refused");
}

bool AdService::IsUserConsentSet() const { return engine::PlayerPrefs::HasKey(kConsentKey); }
// An unset key reads as 0, so no answer counts as no consent; IsUserConsentSet tells that case
// from a refusal.
bool AdService::HasUserConsent() const { return engine::PlayerPrefs::GetInt(kConsentKey, 0) == 1; }

float AdService::countdownLeft() const {
  float total = showing_ == Showing::Interstitial ? settings().InterstitialSeconds
                : showing_ == Showing::Rewarded   ? settings().RewardedSeconds
                                                  : 0.f;
  // Clamped because a frame can overshoot the total, and because elapsed_ keeps its last value
  // after an ad ends, when the total is 0.
  return std::max(0.f, total - elapsed_);
}

// Ends the current ad, or does nothing if there is none. A video counts as completed only once its
// countdown has reached zero, so closing with 0.1 s left reports false.
void AdService::Close() {
  if (showing_ == Showing::Nothing) return;
  Finish(showing_ == Showing::Rewarded && countdownLeft() <= 0.f);
}

// Clears the showing state and queues the callback instead of calling it. By the time the callback
// runs, a new ad can be requested.
void AdService::Finish(bool completed) {
  const bool video = showing_ == Showing::Rewarded;
  Log(video ? "RewardedVideo" : "Interstitial",
      video ? fmt::format("closed after {:.1f} s; completed {}", elapsed_, completed ? "True" : "False")
            : fmt::format("closed after {:.1f} s", elapsed_));
  showing_ = Showing::Nothing;
  closeAtNextTick_ = false;
  // Carries the frame in which the video was shown. If that frame has passed, the callback is
  // already due in this tick or the next one.
  if (video && rewarded_) due_.push_back({std::move(rewarded_), completed, shownAt_});
  // A moved-from function has no guaranteed content, so it is emptied explicitly.
  rewarded_ = nullptr;
}

// Takes real seconds. The order matters: ads are ended first, so a video that finishes in this
// tick has its callback run by the call at the end.
void AdService::Tick(float realSeconds) {
  const uint64_t now = Frame();
  if (bannerVisible_) {
    bannerElapsed_ += realSeconds;
    if (bannerElapsed_ >= settings().BannerRotateSeconds) {
      // Set to zero instead of reduced by the interval, so one very long frame advances the banner
      // by a single creative.
      bannerElapsed_ = 0.f;
      bannerCreative_ = (bannerCreative_ + 1) % static_cast<int>(settings().Creatives.size());
    }
  }
  if (showing_ != Showing::Nothing) {
    if (closeAtNextTick_) {
      if (shownAt_ < now) Finish(false);
    } else {
      elapsed_ += realSeconds;
      // Only the Complete outcome closes an ad by itself; with Player, the ad waits at zero until
      // Close is called.
      if (outcome() == AdOutcome::Complete && countdownLeft() <= 0.f) Finish(showing_ == Showing::Rewarded);
    }
  }
  RunDueCallbacks(now);
}

// Callbacks of requests made before this frame (never inside the request's own frame).
void AdService::RunDueCallbacks(uint64_t now) {
  if (due_.empty()) return;
  // Due entries are moved out before any is called, since a callback may request another video and
  // so add to due_ while it would be iterated. Such a new entry bears the current frame and waits
  // for a later tick.
  std::vector<Due> due;
  for (auto it = due_.begin(); it != due_.end();) {
    if (it->frame < now) {
      due.push_back(std::move(*it));
      it = due_.erase(it);
    } else {
      ++it;
    }
  }
  // Copied, so the name does not depend on the settings staying loaded while callbacks run.
  const std::string advertiser = settings().Advertiser;
  for (auto& d : due) {
    if (!d.fn) continue;
    // Caught per entry, so one callback throwing a standard exception does not keep the others
    // from their results.
    try {
      d.fn(d.completed, advertiser);
    } catch (const std::exception& e) {
      engine::Log::Error("ads: a rewarded-video callback threw: {}", e.what());
    }
  }
}

// Returns the service to its initial state. Waiting callbacks are discarded without being called.
// The overlay is only forgotten, not destroyed here, and the settings are looked up again at next
// use. The stored consent is kept.
void AdService::Reset() {
  initialized_ = bannerVisible_ = closeAtNextTick_ = outcomeOverridden_ = false;
  showing_ = Showing::Nothing;
  elapsed_ = bannerElapsed_ = 0.f;
  bannerCreative_ = fullCreative_ = 0;
  rewarded_ = nullptr;
  due_.clear();
  debugLines_.clear();
  interstitialsShown_ = rewardedShown_ = 0;
  overlay_.reset();
  LoadedSettings().reset();
}

}  // namespace game
