/*
 * Drives a small screen for trying out the ad service by hand. Start initialises the service,
 * records consent and connects the buttons; each handler then plays the click sound, passes its
 * request to the service and writes a status line. Requests to show an ad go through ConsentSet
 * first, while hiding a banner needs no consent. The result of a rewarded video arrives later
 * through a callback, which replaces the status written at the request.
 */
#include "game/menus/AdsTest.h"

#include "engine/assets/Serialize.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/AdOverlay.h"
#include "game/menus/AdService.h"
#include "game/menus/SoundManager.h"

namespace game {

namespace {
// Silent when no SoundManager instance exists.
void Click() {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonSound();
}
}  // namespace

void AdsTest::Reflect(engine::Fields<AdsTest>& f) {
  f("StatusText", &AdsTest::StatusText)("BannerButton", &AdsTest::BannerButton)(
      "InterstitialButton", &AdsTest::InterstitialButton)("RewardedButton", &AdsTest::RewardedButton)(
      "HideBannerButton", &AdsTest::HideBannerButton);
}

void AdsTest::Start() {
  AdService& ads = AdService::Get();
  ads.Initialize();
  ads.SetUserConsent(true);
  Say("User Consent is set");
  // Keeps the listener id so that OnDestroy can remove exactly this handler; an unassigned button
  // is skipped.
  auto wire = [this](engine::ui::Button* b, engine::ListenerId& id, void (AdsTest::*fn)()) {
    if (b) id = b->onClick.Add(*this, [this, fn] { (this->*fn)(); });
  };
  wire(BannerButton.get(), banner_, &AdsTest::Btn_ShowBanner);
  wire(InterstitialButton.get(), interstitial_, &AdsTest::Btn_ShowInterstitial);
  wire(RewardedButton.get(), rewarded_, &AdsTest::Btn_ShowRewarded);
  wire(HideBannerButton.get(), hide_, &AdsTest::Btn_HideBanner);
}

void AdsTest::OnDestroy() {
  if (auto* b = BannerButton.get()) b->onClick.Remove(banner_);
  if (auto* b = InterstitialButton.get()) b->onClick.Remove(interstitial_);
  if (auto* b = RewardedButton.get()) b->onClick.Remove(rewarded_);
  if (auto* b = HideBannerButton.get()) b->onClick.Remove(hide_);
}

// The flag is static, so it is shared by every overlay and follows whichever AdsTest was enabled
// or disabled last.
void AdsTest::OnEnable() { AdOverlay::ShowDebugLog = true; }
void AdsTest::OnDisable() { AdOverlay::ShowDebugLog = false; }

void AdsTest::Say(const std::string& text) {
  if (engine::ui::Text* t = StatusText.get()) t->text = text;
}

// Reports the refusal itself, so callers just return on false. It tests whether the question was
// answered, not whether the answer was yes.
bool AdsTest::ConsentSet() {
  if (AdService::Get().IsUserConsentSet()) return true;
  Say("Consent is not set");
  return false;
}

void AdsTest::Btn_ShowBanner() {
  Click();
  if (!ConsentSet()) return;
  AdService::Get().HideBanner();
  AdService::Get().ShowBanner(BannerPosition::Bottom, BannerType::Smart);
  Say("Showing Banner ad");
}

void AdsTest::Btn_HideBanner() {
  Click();
  AdService::Get().HideBanner();
  Say("Banner hidden");
}

void AdsTest::Btn_ShowInterstitial() {
  Click();
  if (!ConsentSet()) return;
  AdService::Get().ShowInterstitial();
  Say("Showing interstitial");
}

void AdsTest::Btn_ShowRewarded() {
  Click();
  if (!ConsentSet()) return;
  // The callback runs in a later frame, when this component may already be destroyed, so it holds
  // a Ref and checks it instead of capturing this. The debug line is written either way.
  engine::Ref<AdsTest> self(this);
  AdService::Get().ShowRewardedVideo([self](bool completed, const std::string& advertiser) {
    AdService::Get().DebugLog("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
    if (AdsTest* t = self.get(); t && !completed) t->Say("not available this moment");
    else if (AdsTest* t2 = self.get()) t2->Say("Rewarded ad watched to the end");
  });
  Say("Showing rewarded ad");
}

}  // namespace game
