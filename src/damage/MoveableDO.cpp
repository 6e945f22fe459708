/*
 * Adds each push straight to the part's local position, so successive pushes accumulate and
 * nothing here undoes them.
 */
#include "damage/MoveableDO.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/Transform.h"

namespace kit {

void MoveableDO::Reflect(engine::Fields<MoveableDO>& f) { f.Inherit<DamageableObject>(); }

void MoveableDO::MoveObject(const engine::Vector3& damageVelocity) {
  transform().setLocalPosition(transform().localPosition() + damageVelocity);
}

}  // namespace kit
