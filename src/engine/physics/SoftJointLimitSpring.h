#pragma once
#include "engine/assets/FieldsFwd.h"

namespace engine {

/// Softens a joint limit: 0 spring means a hard stop; otherwise the stop acts as a spring (N/m or
/// N·m/rad) with damper.
struct SoftJointLimitSpring {
  float spring = 0.f;
  float damper = 0.f;

  static void Reflect(Fields<SoftJointLimitSpring>& f);
};

}  // namespace engine
