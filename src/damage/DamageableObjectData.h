#pragma once
// The largest damage gathered for one damageable object during one collision; applied once after the
// collision's last contact.

#include "engine/core/Ref.h"

namespace kit {

class DamageableObject;

struct DamageableObjectData {
  engine::Ref<kit::DamageableObject> DamageableObject;
  float Damage = 0.f;

  DamageableObjectData() = default;
  explicit DamageableObjectData(kit::DamageableObject* object);

  /// Keeps the larger of the current and the given damage.
  void TrySetMaxDamage(float damage);
  /// Applies the gathered damage (when above 0) and resets it to 0.
  void ApplyDamage();
};

}  // namespace kit
