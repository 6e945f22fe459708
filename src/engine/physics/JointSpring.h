#pragma once
#include "engine/assets/FieldsFwd.h"

namespace engine {

/// A spring with damper toward a target: a hinge's (N·m/rad, N·m·s/rad, target in degrees) or a
/// wheel suspension's (N/m, N·s/m, target as the fraction 0..1 of the travel, 0 fully extended).
struct JointSpring {
  float spring = 0.f;
  float damper = 0.f;
  float targetPosition = 0.f;

  static void Reflect(Fields<JointSpring>& f);
};

}  // namespace engine
