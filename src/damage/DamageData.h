#pragma once
// One hit as the deformation controller sees it: where, how hard, which way the surface faces and how
// much the other body's mass counts. World space throughout.

#include "engine/math/Math.h"

namespace kit {

struct DamageData {
  engine::Vector3 DamagePoint{0.f};    ///< contact point
  engine::Vector3 DamageForce{0.f};    ///< m/s-like: a relative velocity or a scaled impulse; not yet limited
  engine::Vector3 SurfaceNormal{0.f};  ///< contact normal (or the impulse direction), into the vehicle
  float MassFactor = 1.f;              ///< (0, 1]: weight of the hit from the other body's mass
};

}  // namespace kit
