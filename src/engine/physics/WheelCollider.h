#pragma once
// A wheel: ray-cast suspension, a tyre with friction curves and a spinning wheel with its own motor
// torque, brake torque and steer angle. No drivetrain: the vehicle code hands each wheel its torques.
// The model is written down in docs/ARCHITECTURE.md ("Wheel collider"); in short, once per fixed step
// (from the pre-tick of the body's step) the wheels of one body cast their rays, then run N sub-steps on
// a local copy of the chassis velocity, and the change is applied to the body once.
//
// The suspension runs along the object's up axis. `center` is the wheel centre at full extension, in
// the object's local space. The wheel belongs to the nearest Rigidbody on its object or above it.

#include <cstdint>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/physics/WheelHit.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

namespace detail {
class WheelVehicle;
class WorldImpl;
}

class WheelCollider final : public Component {
 public:
  WheelCollider();
  ~WheelCollider() override;

  // ---- configuration ----
  Vector3 center{0.f};
  float radius = 0.5f;             ///< m
  float mass = 20.f;               ///< kg; the spin inertia is ½·mass·radius²
  float wheelDampingRate = 0.25f;  ///< N·m·s/rad of spin damping
  float suspensionDistance = 0.3f; ///< m of travel
  /// Height (m) above the tyre's rest contact point at which suspension and tyre forces act.
  float forceAppPointDistance = 0.f;
  /// spring N/m, damper N·s/m, targetPosition 0..1 (0 fully extended, 1 fully compressed).
  JointSpring suspensionSpring{35000.f, 4500.f, 0.5f};
  WheelFrictionCurve forwardFriction{0.4f, 1.f, 0.8f, 0.5f, 1.f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.f, 0.5f, 0.75f, 1.f};
  /// Caps the combined tyre force at the larger curve value × load (friction circle). Off by default.
  bool combinedFriction = false;

  // ---- inputs, read every fixed step ----
  float motorTorque = 0.f;  ///< N·m, signed (positive drives forward)
  float brakeTorque = 0.f;  ///< N·m, ≥ 0
  float steerAngle = 0.f;   ///< degrees, positive to the right

  // ---- outputs ----
  /// Revolutions per minute, positive rolling forward.
  float rpm() const;
  bool isGrounded() const { return grounded_; }
  /// Mass carried by this wheel's suspension (kg): computed from the body's mass and centre of mass
  /// and the other wheels of the body, unless set.
  float sprungMass() const { return sprungMass_; }
  void setSprungMass(float kg);
  /// False when not grounded; `hit` is then left as it was.
  bool GetGroundHit(WheelHit& hit) const;
  /// World pose of the wheel (centre; rotation with steer and spin) for the visible mesh.
  void GetWorldPose(Vector3& position, Quaternion& rotation) const;
  Rigidbody* attachedRigidbody() const;

  /// Sub-steps per fixed step for all wheels of this body: `stepsBelow` while the body's forward speed
  /// is below `speedThreshold` (m/s), `stepsAbove` from it on. Default 5, 5, 5 (at 50 Hz: 4 ms).
  void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);
  /// Sub-steps used by the last fixed step (0 when the body did not run).
  int lastSubStepCount() const;

  // ---- state (read for tests and debug views) ----
  float angularVelocity() const { return omega_; }  ///< rad/s
  float compression() const { return compression_; }  ///< m from the rest position, positive compressed

  void OnEnable() override;
  void OnDisable() override;
  bool ReceivesFrameCalls() const override { return false; }
  void HashState(StateHasher& h) const override;

  static void Reflect(Fields<WheelCollider>& f);

 private:
  friend class detail::WheelVehicle;
  friend class detail::WorldImpl;

  // Sub-stepping of this body's wheels (the world copies it to the vehicle).
  float substepThreshold_ = 1000.f;
  int substepsBelow_ = 5;
  int substepsAbove_ = 5;
  bool substepsSet_ = false;

  float sprungMass_ = 0.f;
  bool sprungMassSet_ = false;

  // Run-time state.
  float omega_ = 0.f;
  float rotationAngle_ = 0.f;  // degrees
  float compression_ = 0.f;
  float prevCompression_ = 0.f;
  bool prevCompressionSet_ = false;
  bool grounded_ = false;
  float forwardTimer_ = 0.f;
  float lateralTimer_ = 0.f;
  float bumpLoad_ = 0.f;  // N the bump stop carried in the last sub-step
  WheelHit hit_;
  detail::WheelVehicle* vehicle_ = nullptr;
  bool registered_ = false;
};

}  // namespace engine
