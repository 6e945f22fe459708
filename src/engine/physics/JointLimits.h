#pragma once
#include "engine/assets/FieldsFwd.h"

namespace engine {

/// Angle limits of a hinge, in degrees relative to the angle at creation.
struct JointLimits {
  float min = 0.f;
  float max = 0.f;
  float bounciness = 0.f;         ///< 0..1 restitution at the stops
  float bounceMinVelocity = 0.2f; ///< kept for data; Bullet bounces at any speed
  float contactDistance = 0.f;    ///< kept for data

  static void Reflect(Fields<JointLimits>& f);
};

}  // namespace engine
