#pragma once
// The player's driver: samples the named input axes and buttons (keyboard, mouse, gamepad) and the
// on-screen buttons of the mobile panel each frame, smooths the steering, sends one-shot commands to
// the car (gears, trailer, reset), its lights and the camera (view change), and measures the pointer
// or finger drag the camera uses to look around. The car reads it through ICarControl each fixed step.

#include <vector>

#include "control/ICarControl.h"
#include "control/InitializePlayer.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine::ui {
class Button;
}  // namespace engine::ui

namespace kit {

class CarLighting;

class UserInput : public InitializePlayer, public ICarControl {
 public:
  float HorizontalChangeSpeed = 10.f;   ///< 1/s: rate at which Horizontal follows the raw steering
  float CameraRotateSensitivity = 1.f;  ///< pointer pixels to ViewDelta

  // ICarControl (the values of the last frame).
  float Acceleration() const override { return acceleration_; }
  float BrakeReverse() const override { return brakeReverse_; }
  float Horizontal() const override { return horizontal_; }
  float Pitch() const override { return pitch_; }
  bool HandBrake() const override { return handBrake_; }
  bool Boost() const override { return boost_; }

  float TargetHorizontal = 0.f;         ///< raw steering input of the last frame
  engine::Vector2 PrevMousePos{0.f};    ///< pointer or finger position of the previous frame
  engine::Vector2 ViewDelta{0.f};       ///< camera look drag of this frame
  bool ManualCameraRotation = false;    ///< the player is dragging the view
  int FingerIDRotateCamera = 0;         ///< the touch that drags the view
  engine::Ref<kit::CarLighting> CarLighting;  ///< the bound car's lights, if any

  /// Raised when the view-change input is pressed (the camera listens).
  engine::Event<> OnChangeViewAction;

  /// Every live player input.
  static const std::vector<UserInput*>& Inputs();

  bool Initialize(VehicleController* vehicle) override;
  void OnLeftTurn();
  void OnRightTurn();
  void OnAlarm();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<UserInput>& f);

 private:
  void BindMobileButtons(bool bind);

  struct MobileListener {
    engine::Ref<engine::ui::Button> button;
    engine::ListenerId id;
  };
  std::vector<MobileListener> mobileListeners_;
  float horizontal_ = 0.f, acceleration_ = 0.f, brakeReverse_ = 0.f, pitch_ = 0.f;
  bool handBrake_ = false, boost_ = false;
};

}  // namespace kit
