#pragma once
// A joint with each of the six axes of its frame locked, limited or free. Limited linear axes keep the
// anchors within ±linearLimit.limit of each other along each axis of the joint frame (a box, not a
// sphere); a linearLimitSpring with spring > 0 makes that stop soft. Angular x has a low and a high
// limit, y and z a symmetric one (degrees; y is kept within ±90).

#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsEnums.h"
#include "engine/physics/SoftJointLimit.h"
#include "engine/physics/SoftJointLimitSpring.h"

namespace engine {

class ConfigurableJoint final : public Joint {
 public:
  ConfigurableJoint();

  Vector3 secondaryAxis{0.f, 1.f, 0.f};
  /// Anchors and axes are given in world space (at creation) instead of the objects' local spaces.
  bool configuredInWorldSpace = false;
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;
  SoftJointLimitSpring linearLimitSpring;
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  SoftJointLimitSpring angularXLimitSpring;
  SoftJointLimit angularYLimit;
  SoftJointLimit angularZLimit;
  SoftJointLimitSpring angularYZLimitSpring;

  /// Offset of the connected anchor from this anchor in the joint frame (m), and the angles (degrees).
  Vector3 linearOffset() const;
  Vector3 angles() const;

  static void Reflect(Fields<ConfigurableJoint>& f);
};

}  // namespace engine
