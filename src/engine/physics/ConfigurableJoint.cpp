/*
 * Reads a six-axis joint's current offset and angles from its Bullet constraint, and registers its
 * settings for reflection. Both getters return zero while no constraint exists, so a zero result
 * alone does not show that the joint is at rest.
 */
#include "engine/physics/ConfigurableJoint.h"

#include "engine/physics/PhysicsEnumNames.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

ConfigurableJoint::ConfigurableJoint() = default;

Vector3 ConfigurableJoint::linearOffset() const {
  if (!state_ || !state_->constraint) return Vector3(0.f);
  btGeneric6DofSpring2Constraint& c = *state_->constraint;
  // Bullet caches the pivot offsets; this recomputes them from the bodies' present transforms,
  // otherwise the values would date from the last calculation.
  c.calculateTransforms();
  return {c.getRelativePivotPosition(0), c.getRelativePivotPosition(1), c.getRelativePivotPosition(2)};
}

Vector3 ConfigurableJoint::angles() const {
  if (!state_ || !state_->constraint) return Vector3(0.f);
  btGeneric6DofSpring2Constraint& c = *state_->constraint;
  c.calculateTransforms();
  // Bullet gives radians, one angle per joint axis: a quarter turn about x, about 1.571, comes out
  // as 90.
  return Vector3(c.getAngle(0), c.getAngle(1), c.getAngle(2)) * Mathf::Rad2Deg;
}

void ConfigurableJoint::Reflect(Fields<ConfigurableJoint>& f) {
  // Base joint settings are registered first. These fields are bound by member pointer, so writing
  // one runs no setter.
  f.Inherit<Joint>()("secondaryAxis", &ConfigurableJoint::secondaryAxis)(
       "configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace)("xMotion", &ConfigurableJoint::xMotion)(
       "yMotion", &ConfigurableJoint::yMotion)("zMotion", &ConfigurableJoint::zMotion)(
       "angularXMotion", &ConfigurableJoint::angularXMotion)("angularYMotion", &ConfigurableJoint::angularYMotion)(
       "angularZMotion", &ConfigurableJoint::angularZMotion)("linearLimit", &ConfigurableJoint::linearLimit)(
       "linearLimitSpring", &ConfigurableJoint::linearLimitSpring)("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)(
       "highAngularXLimit", &ConfigurableJoint::highAngularXLimit)(
       "angularXLimitSpring", &ConfigurableJoint::angularXLimitSpring)("angularYLimit", &ConfigurableJoint::angularYLimit)(
       "angularZLimit", &ConfigurableJoint::angularZLimit)("angularYZLimitSpring", &ConfigurableJoint::angularYZLimitSpring);
}

}  // namespace engine
