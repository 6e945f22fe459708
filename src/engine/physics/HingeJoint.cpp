/*
 * Reports a hinge's angle and turning speed in degrees from its Bullet constraint, or 0 while
 * there is none.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

float HingeJoint::angle() const {
  if (!state_ || !state_->constraint) return 0.f;
  state_->constraint->calculateTransforms();
  return state_->constraint->getAngle(0) * Mathf::Rad2Deg;
}

float HingeJoint::velocity() const {
  if (!state_ || !state_->constraint) return 0.f;
  const btGeneric6DofSpring2Constraint& c = *state_->constraint;
  btVector3 axisW = c.getCalculatedTransformA().getBasis().getColumn(0);
  // Only the relative spin along the hinge axis (x of the joint frame) counts: 3 rad/s against 1
  // rad/s about it leaves 2, about 115 degrees per second.
  btVector3 w = c.getRigidBodyA().getAngularVelocity() - c.getRigidBodyB().getAngularVelocity();
  return w.dot(axisW) * Mathf::Rad2Deg;
}

void HingeJoint::Reflect(Fields<HingeJoint>& f) {
  f.Inherit<Joint>()("useLimits", &HingeJoint::useLimits)("limits", &HingeJoint::limits)("useSpring", &HingeJoint::useSpring)(
      "spring", &HingeJoint::spring);
}

}  // namespace engine
