/*
 * Turns keys, axes, mouse and touch into the values and actions of the car a player drives.
 * Initialize binds the car, finds its lighting and registers this object as the car's control;
 * Start then wires the touch panel's tap buttons. Update refreshes the steering, pedal and camera
 * values each frame and calls the car or its lighting directly for one-shot actions. Panel buttons
 * and named inputs meet in the same handlers for the indicators and hazard lights.
 */
#include "control/UserInput.h"

#include <algorithm>
#include <functional>

#include "control/MobileUI.h"
#include "effects/CarLighting.h"
#include "engine/assets/Serialize.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "vehicles/CarController.h"

namespace kit {

namespace {
// A function-local static is built on first use, so the list exists whenever the first Awake runs.
// It holds plain pointers, which is why OnDestroy must take this object out again.
std::vector<UserInput*>& Live() {
  static std::vector<UserInput*> inputs;
  return inputs;
}
}  // namespace

void UserInput::Reflect(engine::Fields<UserInput>& f) {
  f.Inherit<InitializePlayer>()("HorizontalChangeSpeed", &UserInput::HorizontalChangeSpeed)(
      "CameraRotateSensitivity", &UserInput::CameraRotateSensitivity);
}

const std::vector<UserInput*>& UserInput::Inputs() { return Live(); }

void UserInput::Awake() { Live().push_back(this); }

void UserInput::OnDestroy() {
  auto& v = Live();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  BindMobileButtons(false);
}

// The lighting is optional: for a car without that component the reference stays empty, and the
// light actions do nothing.
bool UserInput::Initialize(VehicleController* vehicle) {
  InitializePlayer::Initialize(vehicle);
  if (CarController* car = Car()) {
    CarLighting = car->GetComponent<kit::CarLighting>();
    car->SetCarControl(engine::Ref<ICarControl>::FromParts(this, this));
  }
  return IsInitialized();
}

// The car and its lighting are examined while wiring, so they must be bound by now for their panel
// buttons to work.
void UserInput::Start() {
  InitializePlayer::Start();
  BindMobileButtons(true);
}

// The panel's tap buttons for the bound car: reset and trailer, and its headlights, indicators and
// hazard lights when it has lamps. Each listener is remembered so that destruction removes exactly
// what start attached.
void UserInput::BindMobileButtons(bool bind) {
  MobileUI* panel = MobileUI::Instance();
  if (!panel) return;
  if (!bind) {
    for (auto& [button, id] : mobileListeners_)
      if (engine::ui::Button* b = button.get()) b->onClick.Remove(id);
    mobileListeners_.clear();
    return;
  }
  // A second bind would attach each action twice, and one tap would then connect and at once
  // disconnect a trailer.
  if (!mobileListeners_.empty()) return;
  auto wire = [&](engine::ui::Button* button, std::function<void()> action) {
    if (button) mobileListeners_.push_back({engine::Ref<engine::ui::Button>(button), button->onClick.Add(*this, std::move(action))});
  };
  if (Car()) {
    // Each action asks for the car again when tapped, since it may have gone since the wiring.
    wire(panel->ResetCarButton.get(), [this] {
      if (CarController* car = Car()) car->ResetVehicle();
    });
    wire(panel->TrailerButton.get(), [this] {
      if (CarController* car = Car()) car->TryConnectDisconnectTrailer();
    });
  }
  if (CarLighting) {
    wire(panel->LightsButton.get(), [this] {
      if (kit::CarLighting* lights = CarLighting.get()) lights->SwitchMainLights();
    });
    wire(panel->LeftTurnButton.get(), [this] { OnLeftTurn(); });
    wire(panel->RightTurnButton.get(), [this] { OnRightTurn(); });
    wire(panel->AlarmButton.get(), [this] { OnAlarm(); });
  }
}

void UserInput::OnLeftTurn() {
  if (kit::CarLighting* lights = CarLighting.get()) lights->TurnsEnable(TurnsStates::Left);
}
void UserInput::OnRightTurn() {
  if (kit::CarLighting* lights = CarLighting.get()) lights->TurnsEnable(TurnsStates::Right);
}
void UserInput::OnAlarm() {
  if (kit::CarLighting* lights = CarLighting.get()) lights->TurnsEnable(TurnsStates::Alarm);
}

void UserInput::Update() {
  using engine::Input;
  // Steering moves by a limited step: at a HorizontalChangeSpeed of 5 and a frame of 0.02 s, by at
  // most 0.1.
  float dt = engine::Time::deltaTime();
  // Steering follows last frame's raw input.
  horizontal_ = engine::Mathf::MoveTowards(horizontal_, TargetHorizontal, HorizontalChangeSpeed * dt);

  if (engine::Application::isMobilePlatform()) {
    if (ManualCameraRotation) {
      // The drag follows one finger by its id, so other fingers on the pedals do not move the
      // camera. It ends once that id is no longer among the touches.
      bool found = false;
      for (const auto& t : Input::touches())
        if (t.fingerId == FingerIDRotateCamera) {
          ViewDelta = CameraRotateSensitivity * (t.position - PrevMousePos);
          PrevMousePos = t.position;
          found = true;
          break;
        }
      if (!found) ManualCameraRotation = false;
    } else {
      for (const auto& t : Input::touches()) {
        if (t.phase != engine::TouchPhase::Began) continue;
        if (engine::ui::EventSystem::IsPointerOverUI(t.position)) break;  // a press on a control, not a drag
        ManualCameraRotation = true;
        FingerIDRotateCamera = t.fingerId;
        // The first frame of a drag has no earlier position for this finger, so the delta is zero
        // and the view does not jump.
        ViewDelta = engine::Vector2(0.f);
        PrevMousePos = t.position;
        break;
      }
    }
  } else {
    ManualCameraRotation = Input::GetMouseButton(0);
    engine::Vector2 pointer = Input::mousePosition();
    ViewDelta = CameraRotateSensitivity * (pointer - PrevMousePos);
    // Updated even with the button up, so a new drag starts from the last frame's position and not
    // from where the previous drag ended.
    PrevMousePos = pointer;
  }

  // One axis feeds two pedals: -0.6 gives acceleration 0 and brake 0.6. A held panel pedal
  // overrides its half with 1.
  float v = Input::GetAxis("Vertical");
  acceleration_ = MobileUI::AccelerometrButtonPressed() ? 1.f : std::clamp(v, 0.f, 1.f);
  brakeReverse_ = MobileUI::BrakeButtonPressed() ? 1.f : std::fabs(std::clamp(v, -1.f, 0.f));
  if (MobileUI::LeftButtonPressed())
    TargetHorizontal = -1.f;  // both held: left wins
  else if (MobileUI::RightButtonPressed())
    TargetHorizontal = 1.f;
  else
    TargetHorizontal = Input::GetAxis("Horizontal");
  pitch_ = Input::GetAxis("Pitch");

  if (CarController* car = Car()) {
    if (Input::GetButtonDown("NextGear")) car->NextGear();
    if (Input::GetButtonDown("PrevGear")) car->PrevGear();
    if (Input::GetButtonDown("ConnectTrailer")) car->TryConnectDisconnectTrailer();
    if (Input::GetButtonDown("ResetCar")) car->ResetVehicle();
    if (Input::GetButtonDown("ChangeView")) OnChangeViewAction.SafeInvoke();
    // Hand brake and boost are read as held states; the actions above use GetButtonDown, so
    // holding a key shifts one gear and not one per frame.
    handBrake_ = Input::GetButton("HandBrake") || MobileUI::HandBrakeButtonPressed();
    boost_ = Input::GetButton("Boost") || MobileUI::BoostButtonPressed();
  }

  if (kit::CarLighting* lights = CarLighting.get()) {
    if (Input::GetButtonDown("SwitchLights")) lights->SwitchMainLights();
    if (Input::GetButtonDown("LeftTurn")) OnLeftTurn();
    if (Input::GetButtonDown("RightTurn")) OnRightTurn();
    if (Input::GetButtonDown("AlarmTurn")) OnAlarm();
  }
}

}  // namespace kit
