/*
 * Draws the state held by AdService and drives its clock. Each Update first calls Tick and then
 * Refresh, which copies the service's state into the banner, the two full-screen panels and the
 * debug text. Input goes the other way: the close buttons only call AdService::Close, and the next
 * Refresh hides the panel. The overlay decides nothing about rewards. Each widget reference may be
 * empty, and the part it stands for is then skipped.
 */
#include "game/menus/AdOverlay.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menus/AdService.h"
#include "game/menus/SoundManager.h"

namespace game {

void AdOverlay::Reflect(engine::Fields<AdOverlay>& f) {
  f("Banner", &AdOverlay::Banner)("BannerHeadline", &AdOverlay::BannerHeadline)("BannerBody", &AdOverlay::BannerBody)(
      "BannerIcon", &AdOverlay::BannerIcon)("BannerAccent", &AdOverlay::BannerAccent)(
      "Interstitial", &AdOverlay::Interstitial)("InterstitialHeadline", &AdOverlay::InterstitialHeadline)(
      "InterstitialBody", &AdOverlay::InterstitialBody)("InterstitialCountdown", &AdOverlay::InterstitialCountdown)(
      "InterstitialIcon", &AdOverlay::InterstitialIcon)("InterstitialAccent", &AdOverlay::InterstitialAccent)(
      "InterstitialClose", &AdOverlay::InterstitialClose)("Rewarded", &AdOverlay::Rewarded)(
      "RewardedHeadline", &AdOverlay::RewardedHeadline)("RewardedBody", &AdOverlay::RewardedBody)(
      "RewardedCountdown", &AdOverlay::RewardedCountdown)("RewardedCloseLabel", &AdOverlay::RewardedCloseLabel)(
      "RewardedIcon", &AdOverlay::RewardedIcon)("RewardedAccent", &AdOverlay::RewardedAccent)(
      "RewardedProgress", &AdOverlay::RewardedProgress)("RewardedClose", &AdOverlay::RewardedClose)(
      "DebugPanel", &AdOverlay::DebugPanel)("DebugText", &AdOverlay::DebugText);
}

// Returns an object with an AdOverlay on it either way: an instance of the template, or a bare
// object when the template is missing or lacks the component. The bare one has empty references,
// so Refresh draws nothing while Update still ticks the service.
AdOverlay* AdOverlay::Create() {
  std::string error;
  engine::GameObject* tmpl = engine::Assets::Get().Template("game/AdOverlay", error);
  engine::GameObject* go = nullptr;
  if (tmpl && tmpl->GetComponent<AdOverlay>()) {
    go = engine::Instantiate(*tmpl);
  } else {
    // Static, so the warning is logged once per process however often an overlay is created.
    static bool warned = false;
    if (!warned) {
      warned = true;
      engine::Log::Warning("ads: {}; ads run without pictures", tmpl ? "game/AdOverlay has no AdOverlay" : error);
    }
    go = engine::GameObject::Create("AdOverlay");
    go->AddComponent<AdOverlay>();
  }
  go->setName("AdOverlay");
  // The countdowns advance only through this object's Update, so losing it in a scene load would
  // halt a running ad.
  go->DontDestroyOnLoad();
  return go->GetComponent<AdOverlay>();
}

void AdOverlay::Start() {
  // Shared by both close buttons; a missing button is skipped and its listener id stays as it was.
  auto close = [](engine::ui::Button* b, engine::ListenerId& id, AdOverlay& self) {
    if (!b) return;
    id = b->onClick.Add(self, [] {
      if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonSound();
      AdService::Get().Close();
    });
  };
  close(InterstitialClose.get(), interstitialClose_, *this);
  close(RewardedClose.get(), rewardedClose_, *this);
  // Brings the panels in line with the service before the first Update, so those with nothing to
  // show are switched off.
  Refresh();
}

void AdOverlay::OnDestroy() {
  if (auto* b = InterstitialClose.get()) b->onClick.Remove(interstitialClose_);
  if (auto* b = RewardedClose.get()) b->onClick.Remove(rewardedClose_);
}

void AdOverlay::Update() {
  // Unscaled time keeps ads running while the game's time scale is zero. Ticking before Refresh
  // lets an ad that ends in this tick disappear in the same frame.
  AdService::Get().Tick(engine::Time::unscaledDeltaTime());
  Refresh();
}

// Fills one panel from the creative at index. shownIcon is the caller's memory of the last icon
// path, one string per panel, so that panels do not disturb each other.
void AdOverlay::ShowCreative(int index, engine::ui::Text* headline, engine::ui::Text* body, engine::ui::Image* icon,
                             engine::ui::Image* accent, std::string& shownIcon) {
  const auto& creatives = AdService::Get().settings().Creatives;
  if (creatives.empty()) return;
  // The index wraps: 5 in a list of 3 selects entry 2, so an index left from a longer list still
  // works.
  const AdCreative& c = creatives[static_cast<size_t>(index) % creatives.size()];
  if (headline) headline->text = c.Headline;
  if (body) body->text = c.Body;
  if (accent) accent->color = c.Accent;
  if (icon) {
    icon->color = c.Accent;
    // The sprite is looked up only when the creative changes.
    if (shownIcon != c.Icon) {
      if (auto tex = engine::Assets::Get().Load<engine::Texture>(c.Icon)) icon->sprite = tex;
      // Stored even when the load fails, so a missing texture is tried once instead of every
      // frame; the earlier sprite then stays.
      shownIcon = c.Icon;
    }
  }
}

// Sets everything anew from the service on each call and keeps no display state beyond the icon
// paths, so it can be called at any time.
void AdOverlay::Refresh() {
  const AdService& ads = AdService::Get();
  if (engine::GameObject* banner = Banner.get()) {
    banner->SetActive(ads.bannerVisible());
    if (ads.bannerVisible()) {
      if (auto* rect = banner->GetComponent<engine::ui::RectTransform>()) {
        const bool top = ads.bannerPosition() == BannerPosition::Top;
        const bool smart = ads.bannerType() == BannerType::Smart;
        // Smart anchors run from 0 to 1, so a width of 0 in sizeDelta means the parent's full
        // width. Standard anchors meet at 0.5, so there 880 is the width itself. The pivot lies on
        // the same edge as the anchors, which keeps the strip flush with the top or bottom.
        rect->anchorMin = {smart ? 0.f : 0.5f, top ? 1.f : 0.f};
        rect->anchorMax = {smart ? 1.f : 0.5f, top ? 1.f : 0.f};
        rect->pivot = {0.5f, top ? 1.f : 0.f};
        // Standard: 728 × 90 at 1080 lines of layout (scaled up a little to read on a phone); smart:
        // the screen's width.
        rect->sizeDelta = {smart ? 0.f : 880.f, 110.f};
        rect->setAnchoredPosition({0.f, 0.f});
      }
      ShowCreative(ads.bannerCreative(), BannerHeadline.get(), BannerBody.get(), BannerIcon.get(), BannerAccent.get(), bannerIcon_);
    }
  }
  // An ad that is to close at the next tick is never drawn, so it does not flash up for a frame.
  const bool inter = ads.showing() == AdService::Showing::Interstitial && !ads.closingAtOnce();
  const bool video = ads.showing() == AdService::Showing::Rewarded && !ads.closingAtOnce();
  if (engine::GameObject* g = Interstitial.get()) {
    g->SetActive(inter);
    if (inter) {
      ShowCreative(ads.fullCreative(), InterstitialHeadline.get(), InterstitialBody.get(), InterstitialIcon.get(),
                   InterstitialAccent.get(), interstitialIcon_);
      // Rounded up for display: 2.3 s left reads "Close in 3", so the text never shows 0 while the
      // button is still locked.
      float left = ads.countdownLeft();
      if (auto* t = InterstitialCountdown.get())
        t->text = left > 0.f ? fmt::format("Close in {}", static_cast<int>(std::ceil(left))) : std::string("Tap to close");
      if (auto* b = InterstitialClose.get()) b->interactable = left <= 0.f;
    }
  }
  if (engine::GameObject* g = Rewarded.get()) {
    g->SetActive(video);
    if (video) {
      ShowCreative(ads.fullCreative(), RewardedHeadline.get(), RewardedBody.get(), RewardedIcon.get(), RewardedAccent.get(), rewardedIcon_);
      float total = ads.settings().RewardedSeconds;
      // The reward button stays usable throughout; whether closing counts as watched is settled in
      // AdService::Close.
      float left = ads.countdownLeft();
      if (auto* p = RewardedProgress.get()) {
        // With 10 s in total and 4 s left the bar is at 0.6. A total of zero or less shows a full
        // bar and avoids the division.
        p->fillAmount = total > 0.f ? std::clamp(1.f - left / total, 0.f, 1.f) : 1.f;
        // Has to follow ShowCreative, which has just given the accent its colour.
        if (auto* accent = RewardedAccent.get()) p->color = accent->color;
      }
      if (auto* t = RewardedCountdown.get())
        t->text = left > 0.f ? fmt::format("Reward in {} s", static_cast<int>(std::ceil(left))) : std::string("Reward earned!");
      if (auto* t = RewardedCloseLabel.get()) t->text = left > 0.f ? "SKIP" : "CLOSE";
    }
  }
  if (engine::GameObject* g = DebugPanel.get()) {
    g->SetActive(ShowDebugLog);
    if (ShowDebugLog)
      if (auto* t = DebugText.get()) {
        std::string all;
        for (const auto& line : ads.debugLines()) all += (all.empty() ? "" : "\n") + line;
        t->text = all.empty() ? std::string("(debug log empty)") : all;
      }
  }
}

}  // namespace game
