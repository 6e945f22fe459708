#pragma once
// What a ray cast hit.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vector3 point{0.f};
  Vector3 normal{0.f};  ///< unit surface normal at the point, facing the ray's origin side
  float distance = 0.f; ///< from the ray's origin, in world units
  int triangleIndex = -1;  ///< for mesh and terrain colliders, else −1
  Ref<Collider> collider;

  /// The body the collider belongs to (null for static colliders).
  Rigidbody* rigidbody() const;
  Transform* transform() const;
  GameObject* gameObject() const;
};

}  // namespace engine
