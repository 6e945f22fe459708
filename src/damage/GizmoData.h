#pragma once
// A processed contact kept for debug drawing.

#include "engine/math/Math.h"

namespace kit {

struct GizmoData {
  engine::Vector3 ContactPoint{0.f};
  engine::Vector3 Normal{0.f};
  engine::Vector3 Force{0.f};
};

}  // namespace kit
