/*
 * Adds balance, rider lean, reversing and crash detection to the car's fixed step. The car's step
 * runs first because the steering angle and gear it leaves are used here; then the lean is
 * measured, a crash is looked for, RiderControl fills the extra pitch and yaw rates, and Balance
 * writes them to the body with the roll rate. A crash stops this chain until ResetVehicle.
 * LateUpdate only poses the visible parts, from the steering angle and the wheel positions.
 */
#include "vehicles/BikeController.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/Wheel.h"

namespace kit {

using engine::Mathf::Clamp;
using engine::Mathf::Clamp01;
using engine::Vector3;

namespace {
/// m/s² at which reverse reaches its target speed.
constexpr float kReverseAcceleration = 5.f;
/// N·m that wakes a resting rear wheel in reverse (the velocity is set directly; a wheel collider
/// without any input sleeps).
constexpr float kReverseNudge = -0.001f;
}  // namespace

void BikeController::Reflect(engine::Fields<BikeController>& f) {
  f.Inherit<CarController>()("Bike", &BikeController::Bike)("Handlebar", &BikeController::Handlebar)(
      "FrontFork", &BikeController::FrontFork)("RearForkParent", &BikeController::RearForkParent)(
      "RearFork", &BikeController::RearFork)("FrontComPosition", &BikeController::FrontComPosition)(
      "RearComPosition", &BikeController::RearComPosition);
}

Wheel* BikeController::FrontWheel() const { return Wheels.size() > 0 ? Wheels[0].get() : nullptr; }
Wheel* BikeController::RearWheel() const { return Wheels.size() > 1 ? Wheels[1].get() : nullptr; }

// Compares the body's right with the horizontal right of its heading, so pitch does not count as
// lean. With the bike facing +z, a right of (0.87, 0.5, 0) gives +30. When up points down the
// reference is flipped, so a bike lying exactly on its back reads 0 and not 180.
float BikeController::LeanAngle(const Vector3& up, const Vector3& forward, const Vector3& right) {
  float s = up.y >= 0.f ? 1.f : -1.f;
  Vector3 flatForward(forward.x, 0.f, forward.z);
  Vector3 h = engine::Vec3::Normalized(engine::Vec3::Cross(engine::Vec3::up, flatForward) * s);
  return engine::Vec3::Angle(h, right) * engine::Mathf::Sign(right.y);
}

void BikeController::Awake() {
  CarController::Awake();
  // FixedUpdate and LateUpdate use both wheels without a null check and rely on this flag.
  twoWheels_ = Wheels.size() >= 2 && Wheels[0] && Wheels[1];
  if (!twoWheels_)
    engine::Log::Error("[{0}] BikeController needs two wheels (front first, rear second); it has {1} and will not balance",
                       objectName(), Wheels.size());

  // The swing-arm turns about a pivot of its own, at its origin and without rotation.
  if (engine::Transform* arm = RearFork.get(); arm && !RearForkParent) {
    engine::GameObject* pivot = engine::GameObject::Create(arm->gameObject().name() + "_Parent");
    engine::Transform& pt = pivot->transform();
    pt.SetParent(arm->parent(), false);
    pt.SetLocalPose(arm->localPosition(), engine::Quat::identity);
    arm->SetParent(&pt, true);
    RearForkParent = &pt;
  }
  if (engine::Transform* bar = Handlebar.get()) HandlebarAwakeRotation = bar->localRotation();
  if (engine::Transform* fork = FrontFork.get()) FrontForkAwakePosition = fork->localPosition();
  if (engine::Transform* arm = RearFork.get(); arm && RearWheel()) {
    // Measures where the wheel lies from the arm at rest and stores the opposite pitch. If the
    // look direction in LateUpdate is pitched by 10 degrees at rest, this turns it back by 10, and
    // the arm keeps its authored pose.
    Vector3 p = arm->InverseTransformPoint(RearWheel()->transform().position());
    Vector3 e = engine::Quat::EulerAngles(engine::Quat::LookRotation(-p));
    RearForkAwakeLockRotation = engine::Quat::Euler(-e.x, e.y, e.z);
  }
}

void BikeController::FixedUpdate() {
  CarController::FixedUpdate();
  engine::Rigidbody* rb = RB();
  if (!rb || !twoWheels_) return;
  const float dt = engine::Time::fixedDeltaTime();
  engine::Transform& t = transform();

  Vector3 v = t.InverseTransformDirection(rb->velocity());
  Vector3 change = PrevVelocity - v;
  // Stored before the returns below, so the value stays current while the bike is crashed or has a
  // dead wheel and no old speed is compared later.
  PrevVelocity = v;
  currentLean_ = LeanAngle(t.up(), t.forward(), t.right());
  if (inCrash_ || FrontWheel()->IsDead() || RearWheel()->IsDead()) return;
  if (CrashTest(change, v)) return;

  targetLean_ = TargetLeanAngle();
  RiderControl();
  if (CurrentGear() == -1) ReverseStep(v, dt);
  Balance(targetLean_);
}

bool BikeController::CrashTest(const Vector3& velocityChange, const Vector3& velocity) {
  // Compared squared: with the limit at 100, losing 10 m/s in one step is still no crash (100 is
  // not above 100), while losing 11 m/s is (121).
  bool jolt = engine::Vec3::SqrMagnitude(velocityChange) > Bike.MaxSqrGForceForCrash;
  bool rollingBack = velocity.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded();
  if (!jolt && !rollingBack) return false;
  inCrash_ = true;
  OnCrashAction.SafeInvoke();
  BlockControl = true;
  // RiderControl no longer runs after a crash, so a shifted centre of mass has to be put back
  // here.
  if (COM) SetCenterOfMass(COM->localPosition());
  return true;
}

float BikeController::TargetLeanAngle() const {
  // Dividing by the limit undoes the speed-dependent narrowing of the steering range. With a range
  // of 40 degrees and a limit of 0.5, full steering is 20 degrees, and 20 / 0.5 / 40 gives 1
  // again.
  float limit = Steer.EnableSteerLimit ? Steer.SteerLimitCurve.Evaluate(currentSpeed_) : 1.f;
  // An empty limit curve or a zero steering range would divide by zero: no steering, no lean.
  float fraction = std::fabs(limit) > 1e-6f && std::fabs(Steer.MaxSteerAngle) > 1e-6f
                       ? CurrentSteerAngle_ / limit / Steer.MaxSteerAngle
                       : 0.f;
  return Bike.SpeedRollAngle.Evaluate(currentSpeed_ * fraction);
}

void BikeController::RiderControl() {
  const ICarControl* rider = CarControl();
  if (!rider) {
    // Without a rider nothing is added (the last rider's air control does not linger).
    AdditionalPitchAngular = 0.f;
    AdditionalYawAngular = 0.f;
    return;
  }
  // Yaw needs just the front wheel off the ground, so it also works in a wheelie, while pitch
  // control waits until the vehicle is not grounded.
  AdditionalYawAngular = FrontWheel()->IsGrounded() ? 0.f : Bike.MaxYawAngularInAir * rider->Horizontal();
  if (!VehicleIsGrounded()) {
    AdditionalPitchAngular = Bike.MaxPitchAngularInAir * rider->Pitch();
  } else {
    ShiftCenterOfMass(rider->Pitch());
    AdditionalPitchAngular = 0.f;
  }
}

void BikeController::ShiftCenterOfMass(float pitch) {
  if (!COM) return;
  engine::Transform& t = transform();
  // How far the bike is already pitched: a wheelie (front up) brings a rearward centre back to normal,
  // a stoppie a forward one.
  float d = (FrontWheel()->transform().position().y - RearWheel()->transform().position().y) /
            std::max(Bike.MaxHeightDiffWheelsForChangeCom, 1e-6f);
  Vector3 normal = COM->localPosition();
  Vector3 target = normal;
  // Only the sign of the pitch input picks the side. With a height range of 1 m, leaning back with
  // the front wheel 0.5 m above the rear puts the centre halfway between RearComPosition and COM;
  // at 1 m it is at COM.
  if (pitch < 0.f && RearComPosition)
    target = engine::Vec3::Lerp(t.InverseTransformPoint(RearComPosition->position()), normal, Clamp01(d));
  else if (pitch > 0.f && FrontComPosition)
    target = engine::Vec3::Lerp(t.InverseTransformPoint(FrontComPosition->position()), normal, Clamp01(-d));
  SetCenterOfMass(target);
}

void BikeController::SetCenterOfMass(const Vector3& local) {
  engine::Rigidbody* rb = RB();
  // Moving the centre rebuilds the body's mass frame: only when it really moves.
  if (rb && !engine::Vec3::Equal(rb->centerOfMass(), local)) rb->setCenterOfMass(local);
}

void BikeController::ReverseStep(Vector3 velocity, float dt) {
  Wheel* rear = RearWheel();
  // Runs after the car's transmission step and replaces the torque that step gave the rear wheel.
  rear->SetMotorTorque(rear->RPM() == 0.f ? kReverseNudge : 0.f, true);
  const ICarControl* rider = BlockControl ? nullptr : CarControl();
  float target = -(rider ? rider->BrakeReverse() : 0.f) * Bike.TargetReverseSpeed;
  // At a step of 0.02 s the speed changes by 0.1 m/s, so reaching 3 m/s backwards from rest takes
  // 30 steps. With the pedal released the target is 0 and the bike slows to a stop.
  velocity.z = engine::Mathf::MoveTowards(velocity.z, target, kReverseAcceleration * dt);
  RB()->setVelocity(transform().TransformDirection(velocity));
}

void BikeController::Balance(float target) {
  engine::Rigidbody* rb = RB();
  engine::Transform& t = transform();
  float e = target - currentLean_;
  float m = Bike.RollAngualrLimit.Evaluate(std::fabs(e));
  Vector3 w = t.InverseTransformDirection(rb->angularVelocity());
  // The roll rate is replaced, not added to: with a target of -20, a lean of -5 and a curve value
  // of 2 at 15 degrees, the error of -15 becomes -2 rad/s. Pitch is added about the bike's own
  // side axis.
  w = Vector3(w.x + AdditionalPitchAngular, w.y, Clamp(e, -m, m));
  Vector3 world = t.TransformDirection(w);
  // Added after the change to world axes, so air steering turns about the vertical even when the
  // bike leans.
  world.y += AdditionalYawAngular;
  rb->setAngularVelocity(world);
}

void BikeController::LateUpdate() {
  if (!twoWheels_ || !VehicleIsVisible()) return;
  if (engine::Transform* bar = Handlebar.get())
    bar->setLocalRotation(HandlebarAwakeRotation * engine::Quat::AngleAxis(CurrentSteerAngle_, engine::Vec3::up));
  Wheel* front = FrontWheel();
  if (engine::Transform* fork = FrontFork.get(); fork && !front->IsDead()) {
    // Position is the wheel's suspended place, so q is its offset from the wheel object. Each
    // frame closes half of the remaining gap, which smooths the fork.
    Vector3 q = front->transform().InverseTransformPoint(front->Position);
    fork->setLocalPosition(engine::Vec3::Lerp(fork->localPosition(), FrontForkAwakePosition + q, 0.5f));
  }
  Wheel* rear = RearWheel();
  engine::Transform* pivot = RearForkParent.get();
  if (engine::Transform* arm = RearFork.get(); arm && pivot && !rear->IsDead()) {
    // q is in the pivot's axes, so the look rotation takes the pivot's own up (0, 1, 0) there.
    Vector3 q = pivot->InverseTransformPoint(rear->Position);
    engine::Quaternion aim = engine::Quat::LookRotation(-q, engine::Vec3::up) * RearForkAwakeLockRotation;
    arm->setLocalRotation(engine::Quat::Lerp(arm->localRotation(), aim, 0.5f));
  }
}

void BikeController::ResetVehicle() {
  CarController::ResetVehicle();
  BlockControl = false;
  inCrash_ = false;
  PrevVelocity = Vector3(0.f);
}

void BikeController::HashState(engine::StateHasher& h) const {
  CarController::HashState(h);
  h.Add(static_cast<int32_t>(inCrash_ ? 1 : 0));
  // The next crash test compares against this velocity, so it belongs to the state.
  h.Add(PrevVelocity.x);
  h.Add(PrevVelocity.y);
  h.Add(PrevVelocity.z);
}

}  // namespace kit
