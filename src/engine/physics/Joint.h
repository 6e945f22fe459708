#pragma once
// Base of the joints. A joint ties the body on its own object to `connectedBody` (or to a fixed point
// in the world when there is none). Anchors are in the local space of the respective object; the axis
// and secondary axis give the joint frame (x = axis, y = secondaryAxis made perpendicular, z = x × y).
//
// The rest orientation (angle 0) is the bodies' relative orientation when the joint is enabled or
// its connected body is set. Settings are public fields that the world reads before each step; changes
// take effect at the next step. A joint whose load exceeds breakForce (N) or breakTorque (N·m, about
// the anchor) after a step is removed: components on its object get OnJointBreak(load) and the joint
// component is destroyed. A connected body that has been destroyed leaves the joint inactive.

#include <cstdint>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

namespace detail {
struct JointState;
class WorldImpl;
class JointSet;
}

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Vector3 anchor{0.f};
  Vector3 axis{1.f, 0.f, 0.f};
  /// With autoConfigureConnectedAnchor the connected anchor is placed where the anchor is when the joint
  /// is made (the usual way); otherwise connectedAnchor is used as given (connected object's local space,
  /// or world space without a connected body).
  bool autoConfigureConnectedAnchor = true;
  Vector3 connectedAnchor{0.f};
  float breakForce = Mathf::Infinity;
  float breakTorque = Mathf::Infinity;
  /// Whether the two bodies still collide with each other.
  bool enableCollision = false;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  /// Also takes the bodies' current relative orientation as the joint's rest orientation.
  void setConnectedBody(Rigidbody* body);

  /// Load of the last step on this joint's body: force (N) and torque about the anchor (N·m).
  Vector3 currentForce() const { return currentForce_; }
  Vector3 currentTorque() const { return currentTorque_; }

  void OnEnable() override;
  void OnDisable() override;
  bool ReceivesFrameCalls() const override { return false; }

  static void Reflect(Fields<Joint>& f);

 protected:
  /// Rest orientation: this object's rotation relative to the connected object's (or the world).
  void CaptureRestOrientation();
  detail::JointState* state_ = nullptr;

 private:
  friend class detail::WorldImpl;
  friend class detail::JointSet;
  Ref<Rigidbody> connectedBody_;
  Quaternion restRelative_{1.f, 0.f, 0.f, 0.f};
  Vector3 currentForce_{0.f};
  Vector3 currentTorque_{0.f};
};

}  // namespace engine
