#pragma once
// The advertising service's consent test screen (scene "AdsTest", outside the scene chain): at start it
// sets the user's consent and says "User Consent is set"; its banner, interstitial and rewarded buttons
// first ask whether consent was set ("Consent is not set" otherwise), then request a bottom smart banner,
// an interstitial or a rewarded video and say "Showing Banner ad", "Showing interstitial" or "Showing
// rewarded ad"; a rewarded video that was not watched to the end says "not available this moment". The
// service's debug log is shown while the screen is up.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class AdsTest : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> StatusText;
  engine::Ref<engine::ui::Button> BannerButton, InterstitialButton, RewardedButton, HideBannerButton;

  void Btn_ShowBanner();
  void Btn_ShowInterstitial();
  void Btn_ShowRewarded();
  void Btn_HideBanner();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<AdsTest>& f);

 private:
  bool ConsentSet();
  void Say(const std::string& text);
  engine::ListenerId banner_, interstitial_, rewarded_, hide_;
};

}  // namespace game
