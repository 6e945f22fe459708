#pragma once
// One possible hinge of a detachable part, in the part's own frame. Angles in degrees.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"

namespace kit {

struct PartJoint {
  engine::Vector3 hingeAnchor{0.f};
  engine::Vector3 hingeAxis{1.f, 0.f, 0.f};
  bool useLimits = false;
  float minLimit = 0.f;  ///< degrees
  float maxLimit = 0.f;  ///< degrees
  float bounciness = 0.f;  ///< 0..1 at the limits
  bool useSpring = false;
  float springTargetPosition = 0.f;  ///< degrees
  float springForce = 0.f;           ///< N·m/rad
  float springDamper = 0.f;          ///< N·m·s/rad

  static void Reflect(engine::Fields<PartJoint>& f);
};

}  // namespace kit
