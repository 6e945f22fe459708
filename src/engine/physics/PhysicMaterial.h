#pragma once
// Surface properties of a collider. Bullet has one friction coefficient per contact, so the dynamic
// friction is the one used; staticFriction is kept for data compatibility.

#include "engine/assets/FieldsFwd.h"
#include "engine/physics/PhysicsEnums.h"

namespace engine {

struct PhysicMaterial {
  float dynamicFriction = 0.6f;  ///< 0..∞, 0.6 is rubber on dry asphalt territory
  float staticFriction = 0.6f;   ///< kept for data; the contact uses dynamicFriction
  float bounciness = 0.f;        ///< 0..1 restitution
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  /// Combines two values; the higher-ranked mode of the two wins (Maximum > Multiply > Minimum > Average).
  static float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb);

  static void Reflect(Fields<PhysicMaterial>& f);
};

}  // namespace engine
