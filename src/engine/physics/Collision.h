#pragma once
// A contact between two colliders as delivered to one side after the fixed step
// (OnCollisionEnter/Stay/Exit). Everything is seen from the receiving body ("this").

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/ContactPoint.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
  /// Points of this step (empty for Exit). Normals point out of the other collider into this body.
  std::vector<ContactPoint> contacts;
  /// The other body's velocity minus this body's (m/s), both taken before the step resolved the contact.
  Vector3 relativeVelocity{0.f};
  /// Total impulse (N·s) the contact applied to this body during the step (normal and friction).
  Vector3 impulse{0.f};
  /// The other side: the collider touched first, its body (empty for static colliders) and its object.
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<GameObject> gameObject;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
  Transform* transform() const;
};

}  // namespace engine
