/*
 * Gives the same shared surface for every position; loading copies new values into that existing
 * object, so pointers already handed out stay current.
 */
#include "vehicles/ObjectGroundEntity.h"

#include "engine/assets/Serialize.h"

namespace kit {

const GroundConfigPtr& ObjectGroundEntity::GetGroundConfig(const engine::Vector3&) { return GroundConfig; }

void ObjectGroundEntity::Reflect(engine::Fields<ObjectGroundEntity>& f) {
  f.Property<kit::GroundConfig>(
      "GroundConfig", [](const ObjectGroundEntity& e) { return *e.GroundConfig; },
      [](ObjectGroundEntity& e, const kit::GroundConfig& g) { *e.GroundConfig = g; });
}

}  // namespace kit
