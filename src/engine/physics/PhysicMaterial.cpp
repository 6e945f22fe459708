/*
 * Merges the friction or bounciness of two touching materials into one value and registers the
 * material's fields for reflection.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

#include "engine/physics/PhysicsEnumNames.h"

namespace engine {

float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  // The declaration order of the enum is the ranking, so reordering it changes results. Average
  // against Maximum picks Maximum: 0.2 and 0.6 then give 0.6, not 0.4.
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Average: return 0.5f * (a + b);
    case PhysicMaterialCombine::Minimum: return std::min(a, b);
    case PhysicMaterialCombine::Multiply: return a * b;
    case PhysicMaterialCombine::Maximum: return std::max(a, b);
  }
  return 0.5f * (a + b);
}

void PhysicMaterial::Reflect(Fields<PhysicMaterial>& f) {
  f("dynamicFriction", &PhysicMaterial::dynamicFriction)("staticFriction", &PhysicMaterial::staticFriction)(
      "bounciness", &PhysicMaterial::bounciness)("frictionCombine", &PhysicMaterial::frictionCombine)(
      "bounceCombine", &PhysicMaterial::bounceCombine);
}

}  // namespace engine
