/*
 * Answers whether a hold button of the touch panel is down, and decides once, in Start, whether
 * the panel's object is active. Each static query passes the member pointer of its button to Held,
 * which finds the panel through Instance() and reads the button there, so a caller needs neither a
 * panel pointer nor a null check.
 */
#include "control/MobileUI.h"

#include "engine/assets/Serialize.h"
#include "engine/platform/Application.h"

namespace kit {

void MobileUI::Reflect(engine::Fields<MobileUI>& f) {
  ReflectSingleton(f);
  f("LeftButton", &MobileUI::LeftButton)("RightButton", &MobileUI::RightButton)("AccelerometrButton", &MobileUI::AccelerometrButton)(
      "BrakeButton", &MobileUI::BrakeButton)("BoostButton", &MobileUI::BoostButton)("HandBrakeButton", &MobileUI::HandBrakeButton)(
      "LeftTurnButton", &MobileUI::LeftTurnButton)("RightTurnButton", &MobileUI::RightTurnButton)("AlarmButton", &MobileUI::AlarmButton)(
      "LightsButton", &MobileUI::LightsButton)("TrailerButton", &MobileUI::TrailerButton)("RepairButton", &MobileUI::RepairButton)(
      "ChangeViewButton", &MobileUI::ChangeViewButton)("ResetCarButton", &MobileUI::ResetCarButton)(
      "RestartSceneButton", &MobileUI::RestartSceneButton)("SelectNextCarButton", &MobileUI::SelectNextCarButton);
}

// The member pointer picks the button, which keeps the null handling in one place: a missing panel
// and an unset button reference both read as not held.
bool MobileUI::Held(engine::Ref<CustomButton> MobileUI::*button) {
  MobileUI* ui = Instance();
  if (!ui) return false;
  CustomButton* b = (ui->*button).get();
  return b && b->Pressed();
}

bool MobileUI::LeftButtonPressed() { return Held(&MobileUI::LeftButton); }
bool MobileUI::RightButtonPressed() { return Held(&MobileUI::RightButton); }
bool MobileUI::AccelerometrButtonPressed() { return Held(&MobileUI::AccelerometrButton); }
bool MobileUI::BrakeButtonPressed() { return Held(&MobileUI::BrakeButton); }
bool MobileUI::BoostButtonPressed() { return Held(&MobileUI::BoostButton); }
bool MobileUI::HandBrakeButtonPressed() { return Held(&MobileUI::HandBrakeButton); }

void MobileUI::Start() { gameObject().SetActive(engine::Application::isMobilePlatform()); }

}  // namespace kit
