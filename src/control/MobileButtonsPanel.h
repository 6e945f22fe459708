#pragma once
// A sliding panel of extra touch buttons. It starts shut (at CloseY) with only its open button shown;
// the open button slides it to OpenY and swaps to the close button, which slides it back. It moves at
// OpenCloseSpeed layout units per second of game time; a click during a slide turns it around from
// where it is.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Button;
class RectTransform;
}  // namespace engine::ui

namespace kit {

class MobileButtonsPanel : public engine::Component {
 public:
  float CloseY = 0.f;             ///< anchored y when shut, layout units
  float OpenY = 0.f;              ///< anchored y when open
  float OpenCloseSpeed = 1000.f;  ///< layout units per second
  engine::Ref<engine::ui::Button> OpenButton;   ///< shown while shut
  engine::Ref<engine::ui::Button> CloseButton;  ///< shown while open
  engine::Ref<engine::ui::RectTransform> RectTR;  ///< this panel's rectangle, found at start
  float TargetY = 0.f;                            ///< where it slides to

  void Open();
  void Close();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<MobileButtonsPanel>& f);

 private:
  engine::ListenerId openListener_, closeListener_;
};

}  // namespace kit
