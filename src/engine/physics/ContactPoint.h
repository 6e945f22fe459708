#pragma once
// One contact point of a collision, seen from the body that receives the Collision.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;

struct ContactPoint {
  Vector3 point{0.f};   ///< world position (midway between the two surfaces)
  Vector3 normal{0.f};  ///< unit, out of the other collider into this body
  float separation = 0.f;  ///< distance between the surfaces; negative when they overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

}  // namespace engine
