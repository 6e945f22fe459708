#pragma once
// The touch control panel: one object in the driving scene that holds every on-screen control. The
// player input asks it each frame whether each hold button is down (the static queries answer false
// when there is no panel); the tap buttons are wired by the components that act on them (player input,
// game controller, camera), each checking Instance() first. The panel shows itself only on a mobile
// platform (--mobile).

#include "control/CustomButton.h"
#include "core/Singleton.h"
#include "engine/core/Ref.h"

namespace kit {

class MobileUI : public Singleton<MobileUI> {
 public:
  // ---- hold buttons (read every frame by the player input) ----
  engine::Ref<CustomButton> LeftButton;          ///< steer left while held
  engine::Ref<CustomButton> RightButton;         ///< steer right while held
  engine::Ref<CustomButton> AccelerometrButton;  ///< full throttle while held (the accelerator pedal)
  engine::Ref<CustomButton> BrakeButton;         ///< full brake / reverse while held
  engine::Ref<CustomButton> BoostButton;
  engine::Ref<CustomButton> HandBrakeButton;

  // ---- tap buttons (wired by their users) ----
  engine::Ref<engine::ui::Button> LeftTurnButton;
  engine::Ref<engine::ui::Button> RightTurnButton;
  engine::Ref<engine::ui::Button> AlarmButton;
  engine::Ref<engine::ui::Button> LightsButton;
  engine::Ref<engine::ui::Button> TrailerButton;
  engine::Ref<engine::ui::Button> RepairButton;
  engine::Ref<engine::ui::Button> ChangeViewButton;
  engine::Ref<engine::ui::Button> ResetCarButton;
  engine::Ref<engine::ui::Button> RestartSceneButton;
  engine::Ref<engine::ui::Button> SelectNextCarButton;

  /// Each false without a panel, else whether that button is held.
  static bool LeftButtonPressed();
  static bool RightButtonPressed();
  static bool AccelerometrButtonPressed();
  static bool BrakeButtonPressed();
  static bool BoostButtonPressed();
  static bool HandBrakeButtonPressed();

  /// Shows the panel on a mobile platform, hides it elsewhere.
  void Start() override;

  static void Reflect(engine::Fields<MobileUI>& f);

 private:
  static bool Held(engine::Ref<CustomButton> MobileUI::*button);
};

}  // namespace kit
