#pragma once
// A car with exactly two wheels (front first, rear second) that keeps itself upright. Each fixed step,
// after the car's engine, gearbox, brakes and steering, it sets its roll rate towards a lean angle that
// grows with speed and steering (Bike.SpeedRollAngle), moves its centre of mass towards FrontComPosition
// or RearComPosition while the rider leans (Pitch) on the ground, lets the rider pitch and yaw it in the
// air, backs up at walking pace in reverse (the velocity is set directly: no engine torque reaches the
// rear wheel in reverse), and detects a crash: a velocity change within one step above
// Bike.MaxSqrGForceForCrash, or rolling backwards on the ground faster than Bike.MaxReverseSpeedForCrash.
// A crashed bike stops balancing and ignores its rider (BlockControl) until ResetVehicle(); a bike with
// a dead wheel neither balances nor crashes. Each rendered frame it turns the handlebar by the steering
// angle, slides the front fork with the front wheel's suspension and points the swing-arm at the rear
// wheel.
//
// Known limit: the balance holds the roll rate, not the roll torque: a bike leans exactly as the curve
// says whatever its tyres could hold, as the arcade handling wants.

#include "vehicles/BikeConfig.h"
#include "vehicles/CarController.h"

namespace kit {

class BikeController : public CarController {
 public:
  // ---- authored ----
  BikeConfig Bike;
  engine::Ref<engine::Transform> Handlebar;       ///< turned by the steering angle about its own up axis
  engine::Ref<engine::Transform> FrontFork;       ///< slid to follow the front wheel's suspension
  engine::Ref<engine::Transform> RearForkParent;  ///< pivot of the swing-arm (made at wake-up when not set)
  engine::Ref<engine::Transform> RearFork;        ///< the swing-arm, turned to point at the rear wheel
  engine::Ref<engine::Transform> FrontComPosition;  ///< centre of mass while the rider leans forward
  engine::Ref<engine::Transform> RearComPosition;   ///< centre of mass while the rider leans back

  // ---- events ----
  engine::Event<> OnCrashAction;  ///< once per crash

  // ---- run time ----
  engine::Quaternion HandlebarAwakeRotation{1.f, 0.f, 0.f, 0.f};  ///< handlebar rotation relative to its parent at wake-up
  engine::Vector3 FrontForkAwakePosition{0.f};    ///< fork position relative to its parent at wake-up
  engine::Quaternion RearForkAwakeLockRotation{1.f, 0.f, 0.f, 0.f};  ///< makes the swing-arm's rest pose its authored one
  engine::Vector3 PrevVelocity{0.f};   ///< m/s, the bike's velocity in its own axes at the previous step
  float AdditionalPitchAngular = 0.f;  ///< rad/s added to the pitch rate this step (air control)
  float AdditionalYawAngular = 0.f;    ///< rad/s added to the yaw rate this step (air control)

  Wheel* FrontWheel() const;
  Wheel* RearWheel() const;
  bool InCrash() const { return inCrash_; }
  /// Degrees, positive rolled to the left (the right side up); measured at the last fixed step.
  float CurrentLean() const { return currentLean_; }
  /// Degrees the balance was steering the lean towards at the last fixed step.
  float TargetLean() const { return targetLean_; }

  /// The lean of a body with these axes: degrees between the horizontal right and `right`, positive
  /// when the right side points up. Mirrored for a bike on its back.
  static float LeanAngle(const engine::Vector3& up, const engine::Vector3& forward, const engine::Vector3& right);

  void ResetVehicle() override;

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void HashState(engine::StateHasher& h) const override;

  static void Reflect(engine::Fields<BikeController>& f);

 private:
  bool CrashTest(const engine::Vector3& velocityChange, const engine::Vector3& velocity);
  float TargetLeanAngle() const;
  void RiderControl();
  void ShiftCenterOfMass(float pitch);
  void ReverseStep(engine::Vector3 velocity, float dt);
  void Balance(float target);
  void SetCenterOfMass(const engine::Vector3& local);

  bool inCrash_ = false;
  bool twoWheels_ = false;
  float currentLean_ = 0.f;
  float targetLean_ = 0.f;
};

}  // namespace kit
