#pragma once
// A damageable part that hits push out of place (a wheel).

#include "damage/DamageableObject.h"

namespace kit {

class MoveableDO : public DamageableObject {
 public:
  /// Adds `damageVelocity` to the position relative to the parent. No limit, no easing.
  virtual void MoveObject(const engine::Vector3& damageVelocity);

  static void Reflect(engine::Fields<MoveableDO>& f);
};

}  // namespace kit
