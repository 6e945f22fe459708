#pragma once
// A half-line: an origin and a unit direction (camera picking, physics ray casts).

#include "engine/math/Math.h"

namespace engine {

struct Ray {
  Vector3 origin{0.f};
  Vector3 direction{0.f, 0.f, 1.f};

  Ray() = default;
  /// The direction is normalised (a zero direction stays zero).
  Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Vec3::Normalized(d)) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
