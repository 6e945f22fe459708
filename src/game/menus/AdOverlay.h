#pragma once
// What the advertising service draws: a screen-space canvas above everything (sortingOrder 100), kept
// across scene loads, built from the template game/AdOverlay. Each frame it advances the service's
// countdowns by real time and shows the banner strip, the interstitial card (close button after its
// countdown) and the rewarded video (progress bar, countdown, skip / close button) that the service
// holds, with the current creative's headline, copy, icon and colour. Without the template (test data
// folders) it is a bare object that only keeps the service's clock.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class RectTransform;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class AdOverlay : public engine::Component {
 public:
  /// Builds the overlay in the kept-alive scene of the current runtime.
  static AdOverlay* Create();
  /// Shows the service's debug log in a corner (the consent test screen turns it on).
  static inline bool ShowDebugLog = false;

  engine::Ref<engine::GameObject> Banner;
  engine::Ref<engine::ui::Text> BannerHeadline, BannerBody;
  engine::Ref<engine::ui::Image> BannerIcon, BannerAccent;

  engine::Ref<engine::GameObject> Interstitial;
  engine::Ref<engine::ui::Text> InterstitialHeadline, InterstitialBody, InterstitialCountdown;
  engine::Ref<engine::ui::Image> InterstitialIcon, InterstitialAccent;
  engine::Ref<engine::ui::Button> InterstitialClose;

  engine::Ref<engine::GameObject> Rewarded;
  engine::Ref<engine::ui::Text> RewardedHeadline, RewardedBody, RewardedCountdown, RewardedCloseLabel;
  engine::Ref<engine::ui::Image> RewardedIcon, RewardedAccent, RewardedProgress;
  engine::Ref<engine::ui::Button> RewardedClose;

  engine::Ref<engine::GameObject> DebugPanel;
  engine::Ref<engine::ui::Text> DebugText;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<AdOverlay>& f);

 private:
  void Refresh();
  void ShowCreative(int index, engine::ui::Text* headline, engine::ui::Text* body, engine::ui::Image* icon,
                    engine::ui::Image* accent, std::string& shownIcon);
  engine::ListenerId interstitialClose_, rewardedClose_;
  std::string bannerIcon_, interstitialIcon_, rewardedIcon_;  // sprite paths shown now
};

}  // namespace game
