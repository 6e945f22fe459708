/*
 * Finds what a hit belongs to by following its collider reference anew on each call, with null
 * when that yields no collider.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  // The body's transform comes first, so for a collider on a child object this can differ from the
  // transform of gameObject().
  if (Rigidbody* rb = rigidbody()) return &rb->transform();
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
  Collider* c = collider.get();
  return c ? &c->gameObject() : nullptr;
}

}  // namespace engine
