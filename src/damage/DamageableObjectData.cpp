/*
 * Keeps the maximum of the damages offered, so several contacts cost the object one SetDamage
 * call; applying it clears the value for reuse.
 */
#include "damage/DamageableObjectData.h"

#include "damage/DamageableObject.h"

namespace kit {

DamageableObjectData::DamageableObjectData(kit::DamageableObject* object) : DamageableObject(object) {}

void DamageableObjectData::TrySetMaxDamage(float damage) {
  if (Damage < damage) Damage = damage;
}

void DamageableObjectData::ApplyDamage() {
  if (Damage > 0.f)
    if (kit::DamageableObject* o = DamageableObject.get()) o->SetDamage(Damage);
  Damage = 0.f;
}

}  // namespace kit
