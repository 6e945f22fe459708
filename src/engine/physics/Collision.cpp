/*
 * Finds the other side's transform, or null when its object reference is empty.
 */
#include "engine/physics/Collision.h"

#include "engine/scene/GameObject.h"

namespace engine {

Transform* Collision::transform() const {
  GameObject* g = gameObject.get();
  return g ? &g->transform() : nullptr;
}

}  // namespace engine
