#pragma once
// One wheel of a vehicle, on the same object as its WheelCollider: the only place where the vehicle's
// torque, brakes and steering reach the physics. Each fixed step it reads back the contact and slip,
// smooths the slip, tracks a tyre temperature and sets the tyre's grip from the surface under it; each
// frame it moves the visible wheel to the collider's pose. It is also a damageable part: it wobbles as
// it takes damage and falls off when its health runs out (the level is lost 5 s later).

#include <vector>

#include "damage/MoveableDO.h"
#include "engine/physics/WheelHit.h"
#include "vehicles/GroundConfig.h"

namespace engine {
class WheelCollider;
}

namespace kit {

class VehicleController;

class Wheel : public MoveableDO {
 public:
  // ---- authored ----
  float SteerPercent = 0.f;    ///< factor on the car's steering angle; 0 = does not steer; negative steers opposite
  bool DriveWheel = false;     ///< the engine's torque reaches this wheel
  float MaxBrakeTorque = 0.f;  ///< N·m at full brake, and the hand-brake torque
  bool HandBrakeWheel = false;
  engine::Ref<engine::Transform> WheelView;     ///< the visible wheel; its direct children are its visual parts
  engine::Ref<engine::Transform> BrakeSupport;  ///< optional caliper: follows position and steering, does not spin
  float MaxVisualDamageAngle = 5.f;             ///< degrees of wobble at full damage

  static constexpr float TemperatureChangeSpeed = 0.1f;  ///< temperature units per second

  // ---- state ----
  float CurrentForwardSlip = 0.f;   ///< smoothed |longitudinal slip|
  float CurrentSidewaysSlip = 0.f;  ///< smoothed |lateral slip|
  float SlipNormalized = 0.f;       ///< 0..1: from the grip peak towards full sliding
  float WheelTemperature = 0.f;     ///< 0..1: rises while sliding
  bool StopEmitFX = false;          ///< for the tyre effects; the wheel never sets it
  engine::Vector3 LocalPositionOnAwake{0.f};
  engine::Vector3 Position{0.f};
  engine::Quaternion Rotation{1.f, 0.f, 0.f, 0.f};

  VehicleController* Vehicle() const { return vehicle_.get(); }
  engine::WheelCollider* Collider() const { return collider_.get(); }
  float RPM() const;
  float Radius() const;
  bool IsGrounded() const;
  bool IsSteeringWheel() const;
  float CurrentMaxSlip() const { return std::max(CurrentForwardSlip, CurrentSidewaysSlip); }
  bool HasForwardSlip() const;
  bool HasSideSlip() const;
  engine::WheelHit GetHit() const { return Hit; }
  engine::Vector3 HitPoint() const { return hitPoint_; }
  /// The surface under the wheel.
  const GroundConfigPtr& CurrentGroundConfig() const { return _CurrentGroundConfig; }
  /// Changing the surface sets both friction curves' stiffness to its WheelStiffness.
  void SetCurrentGroundConfig(const GroundConfigPtr& g);
  static const GroundConfigPtr& DefaultGroundConfig();

  void SetMotorTorque(float motorTorque, bool forceSetTroque);
  /// `brakeTorque` is the 0..1 brake input.
  void SetBrakeTorque(float brakeTorque);
  void SetHandBrake(bool handBrake);
  void SetSteerAngle(float steerAngle);

  void SetDamage(float damage) override;
  void DoDeath() override;
  void OnResetAction();

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;
  void HashState(engine::StateHasher& h) const override;

  static void Reflect(engine::Fields<Wheel>& f);

 protected:
  engine::Routine GameOverAfterLoss();

  engine::Ref<VehicleController> vehicle_;
  engine::Ref<engine::WheelCollider> collider_;
  engine::WheelHit Hit;
  engine::Vector3 hitPoint_{0.f};
  std::vector<engine::Ref<engine::Transform>> ViewChilds;
  GroundConfigPtr _CurrentGroundConfig;
  engine::ListenerId resetListener_;
};

}  // namespace kit
