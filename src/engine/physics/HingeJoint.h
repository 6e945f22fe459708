#pragma once
// A hinge about `axis` through `anchor`. The angle is the rotation of this body relative to the
// connected one about the axis (degrees, positive as a positive rotation about the axis), 0 at rest.

#include "engine/physics/Joint.h"
#include "engine/physics/JointLimits.h"
#include "engine/physics/JointSpring.h"

namespace engine {

class HingeJoint final : public Joint {
 public:
  bool useLimits = false;
  JointLimits limits;
  bool useSpring = false;
  /// Pulls the angle toward spring.targetPosition (degrees).
  JointSpring spring;

  /// Degrees.
  float angle() const;
  /// Degrees per second.
  float velocity() const;

  static void Reflect(Fields<HingeJoint>& f);
};

}  // namespace engine
