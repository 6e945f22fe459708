/*
 * Drives a follow camera: the root tracks a point on the vehicle, two pivots under its control add
 * orbit angles, and the view sits at the active preset's offset. Awake checks the rig, then a
 * routine waits for a vehicle and its driver before restoring the saved view. Each frame
 * LateUpdate turns the rig, moves the root, sets the field of view, pulls the view in from
 * obstacles and then runs wind and shake. A view change picks the preset at once, while a soft
 * move routine glides the view there. FixedUpdate supplies the smoothed speed change that pushes
 * the view back or forward.
 */
#include "camera/CameraController.h"

#include <fmt/format.h>

#include <cmath>

#include "control/MobileUI.h"
#include "control/UserInput.h"
#include "core/MathExtentions.h"
#include "core/VectorExtentions.h"
#include "engine/assets/Serialize.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"

namespace kit {

using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;
namespace Quat = engine::Quat;
namespace Vec3 = engine::Vec3;

void CameraController::Reflect(engine::Fields<CameraController>& f) {
  // The strings are the names the fields are bound under, separate from the C++ members, so
  // renaming a member need not change its string.
  f.Inherit<InitializePlayer>()("CameraPresets", &CameraController::CameraPresets)(
      "HorizontalRotation", &CameraController::HorizontalRotation)("VerticalRotation", &CameraController::VerticalRotation)(
      "CameraViewTransform", &CameraController::CameraViewTransform)(
      "CameraShakeTransform", &CameraController::CameraShakeTransform)("MainCamera", &CameraController::MainCamera)(
      "ChangeCameraSpeed", &CameraController::ChangeCameraSpeed)(
      "DistanceAfterMouseMove", &CameraController::DistanceAfterMouseMove)("ObstacleMask", &CameraController::ObstacleMask)(
      "DistanceToObstacle", &CameraController::DistanceToObstacle)("SpeedWindSource", &CameraController::SpeedWindSource)(
      "WindSoundStartSpeed", &CameraController::WindSoundStartSpeed)("WindSoundMaxSpeed", &CameraController::WindSoundMaxSpeed)(
      "WindSoundStartPitch", &CameraController::WindSoundStartPitch)(
      "WindSoundMaxPitch", &CameraController::WindSoundMaxPitch);
}

UserInput* CameraController::UserControl() const { return userControl_.get(); }

// The key holds the player index, so each player's view is stored separately: index 1 gives
// "CameraIndex1".
std::string CameraController::CameraIndexKey() const { return fmt::format("CameraIndex{}", PlayerIndex); }

// A connected trailer counts towards the size, so a car of 4 with a trailer of 6 is framed as 10.
// Without a vehicle the size is 0.
float CameraController::TargetVehicleSize() const {
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return 0.f;
  float size = vehicle->Size();
  if (CarController* car = Car())
    if (TrailerController* trailer = car->ConnectedTrailer()) size += trailer->Size();
  return size;
}

// ---- creation and binding ----------------------------------------------------------------------------

void CameraController::Awake() {
  // The rig is authored data: refuse a broken one with a message instead of failing every frame.
  std::string problem;
  // One third-person view is required because UpdateActiveCamera skips first-person views on a
  // vehicle without an anchor. With first-person views alone that skipping would never end.
  bool anyThirdPerson = false;
  for (const auto& p : CameraPresets) anyThirdPerson |= !p.IsFirstPerson;
  if (CameraPresets.empty()) problem = "CameraPresets is empty";
  else if (!anyThirdPerson) problem = "CameraPresets holds no third-person view";
  else if (!HorizontalRotation) problem = "HorizontalRotation is not set";
  else if (!VerticalRotation) problem = "VerticalRotation is not set";
  else if (!CameraViewTransform) problem = "CameraViewTransform is not set";
  // valid_ stays false here. The preset methods test it themselves, since events can call them
  // without going through the enabled state.
  if (!problem.empty()) {
    engine::Log::Error("[{}] CameraController: {}; the camera is switched off", objectName(), problem);
    setEnabled(false);
    return;
  }
  // Set before the call below, because UpdateActiveCamera returns at once while valid_ is false.
  valid_ = true;
  for (auto& p : CameraPresets) p.Init();
  ActivePresetIndex = 0;
  UpdateActiveCamera(true);
}

// Can run again for another vehicle. The listener on the former car is removed first, through
// trailerEventCar_, because Car() gives the new one once the base class has rebound.
bool CameraController::Initialize(VehicleController* vehicle) {
  if (CarController* old = trailerEventCar_.get()) old->OnConnectTrailer.Remove(trailerListener_);
  trailerEventCar_.reset();
  trailerListener_ = {};
  InitializePlayer::Initialize(vehicle);
  if (CarController* car = Car()) {
    trailerEventCar_ = car;
    // Connecting a trailer changes TargetVehicleSize, so the view glides to the offset for the new
    // length.
    trailerListener_ = car->OnConnectTrailer.Add(*this, [this] { SoftMoveCamera(); });
  }
  return IsInitialized();
}

void CameraController::Start() {
  if (valid_) StartRoutine(StartSequence());
}

// Runs in stages, waiting a frame at a time: first for a vehicle, then for a car's driver.
// LateUpdate may already be following the vehicle while the second wait lasts.
engine::Routine CameraController::StartSequence() {
  if (VehicleController* v = TargetVehicle.get(); v && !IsInitialized()) Initialize(v);
  while (!Vehicle()) co_await engine::NextFrame();

  VehicleController* vehicle = Vehicle();
  engine::Transform& root = transform();
  // The previous and current follow points start out equal, and the root starts on them, so the
  // first smoothed step sees no jump from wherever the rig was placed.
  PrevTargetPoint = TargetPoint();
  root.setPosition(TargetPoint());
  TargetHorizontalRotation = 0.f;
  HorizontalRotation->setRotation(Quat::identity);
  VerticalRotation->setLocalRotation(Quat::identity);
  root.setRotation(vehicle->transform().rotation());

  // The vehicle is remembered so that OnDestroy removes the listener from this one, even if
  // another has been bound since.
  resetEventVehicle_ = vehicle;
  resetListener_ = vehicle->ResetVehicleAction.Add(*this, [this] { OnResetCar(); });

  // A vehicle that is not a car has no driver to wait for.
  while (Car() && !Car()->CarControl()) co_await engine::NextFrame();

  // A driver that is not a UserInput gives null here. Such a car is still followed, but without
  // view input or the change-view action.
  if (CarController* car = Car()) userControl_ = dynamic_cast<UserInput*>(car->CarControl());
  if (UserInput* input = userControl_.get())
    changeViewListener_ = input->OnChangeViewAction.Add(*this, [this] { SetNextCamera(); });
  ListenToMobileChangeViewButton();

  int stored = engine::PlayerPrefs::GetInt(CameraIndexKey(), 0);
  // The stored number may come from a longer preset list, so it is checked before use. With 3
  // views, 0 to 2 are accepted.
  if (stored < 0 || stored >= static_cast<int>(CameraPresets.size())) {
    engine::Log::Warning("[{}] CameraController: the stored {} = {} is outside the {} camera views; view 0 is used",
                         objectName(), CameraIndexKey(), stored, CameraPresets.size());
    stored = 0;
  }
  ActivePresetIndex = stored;
  // Snaps instead of gliding, so the game opens directly on the stored view.
  UpdateActiveCamera(true);
}

// The mobile control panel's change-view button also calls SetNextCamera.
void CameraController::ListenToMobileChangeViewButton() {
  if (MobileUI* ui = MobileUI::Instance(); ui && ui->ChangeViewButton)
    mobileListener_ = ui->ChangeViewButton->onClick.Add(*this, [this] { SetNextCamera(); });
}

void CameraController::StopListeningToMobileChangeViewButton() {
  if (MobileUI* ui = MobileUI::Instance(); ui && ui->ChangeViewButton) ui->ChangeViewButton->onClick.Remove(mobileListener_);
}

// The listeners capture this, so they are removed from whichever publishers still exist; each
// reference is tested first because a publisher may be destroyed earlier.
void CameraController::OnDestroy() {
  if (UserInput* input = userControl_.get()) input->OnChangeViewAction.Remove(changeViewListener_);
  StopListeningToMobileChangeViewButton();
  if (CarController* car = trailerEventCar_.get()) car->OnConnectTrailer.Remove(trailerListener_);
  if (VehicleController* v = resetEventVehicle_.get()) v->ResetVehicleAction.Remove(resetListener_);
}

// ---- presets --------------------------------------------------------------------------------------

void CameraController::SetNextCamera() {
  if (!valid_) return;
  // Both ends of the range are included: with 3 views, index 2 steps to 3 and wraps to 0.
  ActivePresetIndex = MathExtentions::Repeat(ActivePresetIndex + 1, 0, static_cast<int32_t>(CameraPresets.size()) - 1);
  // Saved before the move. If the view has to be skipped, the nested call saves the next index
  // over this one, so the stored view is the one finally chosen.
  engine::PlayerPrefs::SetInt(CameraIndexKey(), ActivePresetIndex);
  SoftMoveCamera();
}

void CameraController::SoftMoveCamera() {
  if (!valid_) return;
  UpdateActiveCamera(false);
  // At most one glide may run, as two would both write the view's pose. The new one starts from
  // the pose the old one reached.
  if (softMove_) StopRoutine(softMove_);
  softMove_ = StartRoutine(DoSoftMoveCamera());
}

// Selects the preset for ActivePresetIndex. With true it also snaps the pivots and the view into
// place; with false the pose is left for DoSoftMoveCamera to ease.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
  if (!valid_) return;
  ActivePresetIndex = MathExtentions::Repeat(ActivePresetIndex, 0, static_cast<int32_t>(CameraPresets.size()) - 1);
  activePreset_ = &CameraPresets[static_cast<size_t>(ActivePresetIndex)];
  CameraPreset& preset = *activePreset_;
  // Before a vehicle is bound there is no anchor to miss yet. The list holds a third-person view
  // (checked in Awake), so the skipping ends.
  if (VehicleController* v = Vehicle(); v && preset.IsFirstPerson && !v->FirstPersonCameraPos) {
    SetNextCamera();
    return;
  }
  if (!fastCameraRotation) return;
  if (preset.EnableRotation) {
    TargetHorizontalRotation = 0.f;
    TargetVerticalRotation = 0.f;
    HorizontalRotation->setLocalRotation(Quat::identity);
    VerticalRotation->setLocalRotation(Quat::identity);
  }
  if (preset.IsFirstPerson) {
    CameraViewTransform->SetLocalPose(Vec3::zero, Quat::identity);
    LocalCameraPos = Vec3::zero;
    RayDistance = 0.f;
    return;
  }
  float size = TargetVehicleSize();
  LocalCameraPos = preset.GetLocalPosition(size);
  CameraViewTransform->SetLocalPose(LocalCameraPos, preset.GetLocalRotation(size));
  // The obstacle ray is as long as the view's offset: a local position of (0, 3, -4) gives 5.
  RayDistance = Vec3::Magnitude(LocalCameraPos);
}

engine::Routine CameraController::DoSoftMoveCamera() {
  engine::Ref<engine::Transform> view = CameraViewTransform;
  // Bound once per run. A view change starts a new run, so the goal cannot switch halfway through
  // a glide.
  const CameraPreset& preset = *activePreset_;
  float size = TargetVehicleSize();
  Vector3 goalPosition = preset.GetLocalPosition(size);      // zero for first person
  Quaternion goalRotation = preset.GetLocalRotation(size);  // identity for first person
  Vector3 position = view->localPosition();
  Quaternion rotation = view->localRotation();
  for (;;) {
    if (!view) co_return;
    if (Vec3::Equal(position, goalPosition) && Quat::Equal(rotation, goalRotation)) {
      RayDistance = Vec3::Magnitude(view->localPosition()) + DistanceToObstacle;
      softMove_ = {};
      co_return;
    }
    // The share of the remaining gap closed this frame: 0.02 s at speed 5 gives 0.1. The clamp
    // stops a long frame from overshooting the goal.
    float t = Mathf::Clamp01(engine::Time::deltaTime() * ChangeCameraSpeed);
    // The glide goes on from these locals, not from the transform, so an obstacle pull or a
    // g-force push made below does not leak into the next step.
    position = Vec3::Lerp(position, goalPosition, t);
    rotation = Quat::Lerp(rotation, goalRotation, t);
    view->SetLocalPose(position, rotation);
    // CheckObstacles puts the view back to LocalCameraPos when nothing is hit, so it must follow
    // the glide or the step would be undone.
    LocalCameraPos = view->localPosition();
    RayDistance = Vec3::Magnitude(LocalCameraPos) + DistanceToObstacle;
    if (!CheckObstacles()) ApplyGForce();
    co_await engine::WaitForEndOfFrame();
  }
}

// ---- follow point -----------------------------------------------------------------------------------

Vector3 CameraController::TargetPoint() {
  // Computed once per frame and cached, so every caller in a frame gets the same point. The
  // fallback without a rigid body is not cached, so a vehicle bound later in the frame is picked
  // up.
  auto frame = static_cast<int64_t>(engine::Time::frameCount());
  if (CurrentFrame == frame) return _TargetPoint;
  VehicleController* vehicle = Vehicle();
  engine::Rigidbody* rb = vehicle ? vehicle->RB() : nullptr;
  if (!rb) return transform().position();

  Vector3 point;
  engine::Transform* anchor = vehicle->FirstPersonCameraPos.get();
  if (activePreset_ && activePreset_->IsFirstPerson && anchor) point = anchor->position();
  else point = vehicle->transform().TransformPoint(vehicle->Bounds().center);
  // Shifts the point along the motion: at 20 m/s with a multiplier of 0.1 it lies 2 m ahead.
  if (activePreset_ && activePreset_->EnableVelocityOffset) point += rb->velocity() * activePreset_->VelocityMultiplier;

  _TargetPoint = point;
  CurrentFrame = frame;
  return point;
}

// ---- per step and per frame --------------------------------------------------------------------------

void CameraController::FixedUpdate() {
  VehicleController* vehicle = Vehicle();
  if (!vehicle || !activePreset_) return;
  float speed = vehicle->CurrentSpeed();
  // Smooths the speed change per fixed step, which ApplyGForce reads. From 0, a gain of 0.5 with a
  // GForceLerp of 0.1 gives 0.05.
  CarSpeedDelta = Mathf::Lerp(CarSpeedDelta, speed - PrevCarSpeed, activePreset_->GForceLerp);
  PrevCarSpeed = speed;
}

// Sets the target angles for the pivots and turns the root. The cases run in priority order: fixed
// view, manual drag, hold after a drag, then automatic follow.
void CameraController::UpdateRotation(float dt) {
  const CameraPreset& preset = *activePreset_;
  VehicleController* vehicle = Vehicle();
  engine::Transform& root = transform();
  float turn = preset.SetRotationSpeed * dt;

  if (!preset.EnableRotation) {
    TargetHorizontalRotation = 0.f;
    TargetVerticalRotation = 0.f;
    // A view without rotation settles to the world axes, not to the vehicle's heading, and ignores
    // view input.
    root.setRotation(Quat::Lerp(root.rotation(), Quat::identity, turn));
    return;
  }

  engine::Vector2 delta(0.f);
  if (UserInput* input = UserControl()) {
    delta = input->ViewDelta;
    ManualRotation = input->ManualCameraRotation;
  }

  if (ManualRotation) {
    // A new drag after the view came back starts from the car's heading.
    if (CurrentDistanceAfterMouseMove <= 0.f) {
      TargetHorizontalRotation = 0.f;
      TargetVerticalRotation = 0.f;
    }
    TargetHorizontalRotation += delta.x;  // neither clamped nor wrapped
    TargetVerticalRotation =
        Mathf::Clamp(TargetVerticalRotation - delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
    CurrentDistanceAfterMouseMove = DistanceAfterMouseMove;
    return;
  }
  if (CurrentDistanceAfterMouseMove > 0.f) {
    // The orbit holds until the car has covered the distance (a car at rest keeps it).
    CurrentDistanceAfterMouseMove -= vehicle->CurrentSpeed() * dt;
    return;
  }

  Vector3 velocity = vehicle->RB() ? VectorExtentions::ZeroHeight(vehicle->RB()->velocity()) : Vec3::zero;
  // The threshold is compared with the squared horizontal speed, so a value of 4 is passed above 2
  // m/s.
  bool moving = Vec3::SqrMagnitude(velocity) > preset.MinSpeedForRotation;
  bool swings = false;
  if (preset.IsFirstPerson) {
    if (engine::Transform* anchor = vehicle->FirstPersonCameraPos.get())
      root.setRotation(Quat::Lerp(root.rotation(), anchor->rotation(), turn));
    swings = moving && vehicle->VehicleIsGrounded();
  } else if (moving) {
    // The root still stands where the last frame left it, so this direction points along the
    // follow point's travel.
    Quaternion look = Quat::LookRotation(TargetPoint() - root.position(), Vec3::up);
    root.setRotation(Quat::Lerp(root.rotation(), look, turn));
    swings = vehicle->VehicleIsGrounded();
  } else {
    Quaternion look = Quat::LookRotation(vehicle->transform().forward(), Vec3::up);
    root.setRotation(Quat::Lerp(root.rotation(), look, turn));
  }

  float swing = 0.f;
  CarController* car = Car();
  if (swings && (!car || car->CurrentGear() >= 0)) {
    // Full share up to 90° of slide, falling to none at 180° (sliding backwards needs no swing).
    float angle = vehicle->VelocityAngle();
    // With a multiplier of 0.5, a slide of 30° swings the view by -15°. At 135° the share is one
    // half, giving -33.75°.
    swing = -angle * preset.AdditionalRotationMultiplier * Mathf::InverseLerp(180.f, 90.f, std::fabs(angle));
  }
  TargetVerticalRotation = 0.f;
  TargetHorizontalRotation = swing;
}

void CameraController::LateUpdate() {
  // Nothing to follow before a vehicle is bound (the player controller binds in the frame it makes us).
  VehicleController* vehicle = Vehicle();
  if (!vehicle || !activePreset_) return;
  const CameraPreset& preset = *activePreset_;
  float dt = engine::Time::deltaTime();
  engine::Transform& root = transform();

  // Must come before the root moves: the look direction runs from the old root position to the new
  // follow point, and would shrink to nothing if the root were already there.
  UpdateRotation(dt);

  float turn = dt * preset.SetRotationSpeed;
  HorizontalRotation->setLocalRotation(
      Quat::Lerp(HorizontalRotation->localRotation(), Quat::Euler(0.f, TargetHorizontalRotation, 0.f), turn));
  VerticalRotation->setLocalRotation(
      Quat::Lerp(VerticalRotation->localRotation(), Quat::Euler(TargetVerticalRotation, 0.f, 0.f), turn));

  // The factor 5 is the easing of the follow rate itself, not ChangeCameraSpeed.
  float rate = IsRotatedManually() ? preset.RotatedManuallySetPositionSpeed : preset.SetPositionSpeed;
  // At dt 0.02 this closes a tenth of the gap per frame, so the follow speed changes gradually
  // when a manual orbit begins or ends.
  SetCameraSpeed = Mathf::Lerp(SetCameraSpeed, rate, dt * 5.f);

  if (dt > 0.f) {
    if (preset.EnableVelocityOffset)
      root.setPosition(
          VectorExtentions::SuperSmoothLerp(root.position(), PrevTargetPoint, TargetPoint(), dt, SetCameraSpeed));
    else
      root.setPosition(TargetPoint());
  }
  // Kept for presets without smoothing too, so that switching to a smoothed one starts from last
  // frame's point and not an old one.
  PrevTargetPoint = TargetPoint();

  if (engine::Camera* camera = MainCamera.get()) {
    CarController* car = Car();
    float boost = car && car->InBoost() ? car->CurrentAcceleration() : 0.f;
    // The throttle sets how far the view widens in boost: between 60 and 80, an acceleration of
    // 0.5 aims at 70.
    float goal = Mathf::Lerp(preset.StandardFOV, preset.BoostFOV, boost);
    camera->fieldOfView = Mathf::Lerp(camera->fieldOfView, goal, preset.ChangeFovSpeed * dt);
  }

  // A running soft move places the view itself.
  if (!InSoftMove() && !CheckObstacles()) ApplyGForce();
  UpdateEffects();
}

// Returns true when the view was pulled in. Callers then skip ApplyGForce, which could push the
// view back into the obstacle.
bool CameraController::CheckObstacles() {
  engine::Transform& view = *CameraViewTransform;
  if (activePreset_->IsFirstPerson) {
    view.setLocalPosition(LocalCameraPos);
    return false;
  }
  Vector3 origin = transform().position();
  Vector3 direction = Vec3::Normalized(view.position() - origin);
  // Triggers are volumes, not walls: they never pull the view in.
  if (Vec3::SqrMagnitude(direction) > 0.f &&
      engine::Physics::Raycast(origin, direction, RayHit, RayDistance, ObstacleMask,
                               engine::QueryTriggerInteraction::Ignore)) {
    // Stops short of the surface by DistanceToObstacle, measured back along the ray towards the
    // root.
    view.setPosition(Vec3::MoveTowards(RayHit.point, origin, DistanceToObstacle));
    return true;
  }
  view.setLocalPosition(LocalCameraPos);
  return false;
}

void CameraController::ApplyGForce() {
  const CameraPreset& preset = *activePreset_;
  if (!preset.EnableGForceOffset) return;
  // The view drops back as the car speeds up and moves forward as it slows. CheckObstacles has just
  // reset the local position, so the push does not add up over frames.
  float m = CarSpeedDelta > 0.f ? preset.AccelerationGForceMultiplier : preset.BrakeGForceMultiplier;
  engine::Transform& view = *CameraViewTransform;
  Vector3 p = view.localPosition();
  // With a multiplier of 2, a smoothed gain of 0.2 moves the view 0.4 back along its local z.
  p.z -= CarSpeedDelta * m;
  view.setLocalPosition(p);
}

// Uses the vehicle and preset without testing them; LateUpdate calls it only after checking both.
void CameraController::UpdateEffects() {
  float speed = Vehicle()->CurrentSpeed();
  float dt = engine::Time::deltaTime();

  if (engine::AudioSource* wind = SpeedWindSource.get()) {
    // From 20 to 60, a speed of 40 gives 0.5, which is both the volume and the blend between the
    // two pitches.
    float w = Mathf::InverseLerp(WindSoundStartSpeed, WindSoundMaxSpeed, speed);
    // Never stopped: below the start speed it plays on at volume 0.
    if (w > 0.f && !wind->isPlaying() && wind->isActiveAndEnabled()) wind->Play();
    wind->volume = w;
    wind->pitch = Mathf::Lerp(WindSoundStartPitch, WindSoundMaxPitch, w);
  }

  engine::Transform* shake = CameraShakeTransform.get();
  if (!shake) return;
  const CameraPreset& preset = *activePreset_;
  if (!preset.EnableShake) {
    shake->setLocalPosition(Vec3::zero);
    return;
  }
  float k = Mathf::InverseLerp(preset.MinSpeedForStartShake, preset.MaxSpeedForMaxShake, speed);
  if (speed < preset.MinSpeedForStartShake) {
    TargetShakeCameraPos = Vec3::zero;
    k = 1.f;  // home at full shake speed
  } else if (Vec3::Equal(shake->localPosition(), TargetShakeCameraPos)) {
    // A new random target is drawn only once the last is reached. k scales both this radius and
    // the step below, so the shake grows wider and faster with speed.
    TargetShakeCameraPos = Vector3(k * engine::Random::Range(-preset.ShakeCameraRadius.x, preset.ShakeCameraRadius.x),
                                   k * engine::Random::Range(-preset.ShakeCameraRadius.y, preset.ShakeCameraRadius.y), 0.f);
  }
  shake->setLocalPosition(Vec3::MoveTowards(shake->localPosition(), TargetShakeCameraPos, k * preset.ShakeSpeed * dt));
}

// Puts the root straight on the follow point, so the camera does not sweep across the map after
// the vehicle.
void CameraController::OnResetCar() {
  transform().setPosition(TargetPoint());
  if (activePreset_ && activePreset_->EnableRotation) UpdateActiveCamera(true);
}

}  // namespace kit
