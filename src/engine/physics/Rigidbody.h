#pragma once
// A simulated body. Its shape is the compound of the colliders on its object and on child objects that
// have no body of their own. While its object is inactive (or the component disabled) the body is out
// of the world; it comes back with the velocity it had. Bodies may be added and removed mid-game; a
// body added under another body's object takes the colliders of its subtree from that body.
//
// Forces and torques accumulate until the next fixed step. Impulses and velocity changes act at once.
// Velocities are world-space, at the centre of mass; angular velocity in rad/s.

#include <cstdint>

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsEnums.h"
#include "engine/scene/Component.h"

namespace engine {

namespace detail {
struct BodyState;
class WorldImpl;
class JointSet;
}

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  /// kg, > 0. The inertia tensor scales with it (unless it was set by hand).
  float mass() const { return mass_; }
  void setMass(float kg);
  /// Linear drag (1/s): velocity shrinks by 1 / (1 + drag·dt) per step.
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);

  /// Centre of mass in the object's local space. Computed from the colliders' volumes until set.
  Vector3 centerOfMass() const;
  void setCenterOfMass(const Vector3& local);
  /// Back to the computed centre of mass.
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  /// Principal moments (kg·m²) and the rotation of the principal axes relative to the object.
  Vector3 inertiaTensor() const;
  Quaternion inertiaTensorRotation() const;
  void setInertiaTensor(const Vector3& moments);
  void ResetInertiaTensor();

  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 angularVelocity() const;
  void setAngularVelocity(const Vector3& w);
  /// Velocity of the body at a world point.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;
  /// Velocity at a point given in the object's local space.
  Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

  /// Pose of the body (its object's pose as the simulation sees it).
  Vector3 position() const;
  Quaternion rotation() const;
  /// Kinematic bodies move to this pose during the next step (pushing dynamic bodies out of the way);
  /// dynamic bodies are placed there before it.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);

  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool value);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool value);
  bool detectCollisions() const { return detectCollisions_; }
  void setDetectCollisions(bool value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints c);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void setInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  /// rad/s; faster spins are clamped.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float w);

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

  /// A body sleeps after resting for a while; contacts, forces and velocity changes wake it.
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  /// Bumped when mass or centre of mass change (the wheel colliders recompute their sprung masses).
  uint64_t massVersion() const { return massVersion_; }

  void OnEnable() override;
  void OnDisable() override;
  bool ReceivesFrameCalls() const override { return false; }

  static void Reflect(Fields<Rigidbody>& f);

 private:
  friend class detail::WorldImpl;
  friend class detail::JointSet;
  void Touch();  // mass properties changed

  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  float maxAngularVelocity_ = 50.f;

  bool comSet_ = false;
  Vector3 com_{0.f};
  bool inertiaSet_ = false;
  Vector3 inertia_{1.f};

  // Kept while the body is out of the world.
  Vector3 velocity_{0.f};
  Vector3 angularVelocity_{0.f};

  uint64_t massVersion_ = 1;
  detail::BodyState* state_ = nullptr;
};

}  // namespace engine
