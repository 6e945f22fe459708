#pragma once
// One surface for the whole object.

#include "engine/assets/FieldsFwd.h"
#include "vehicles/IGroundEntity.h"

namespace kit {

class ObjectGroundEntity : public IGroundEntity {
 public:
  GroundConfigPtr GroundConfig = std::make_shared<kit::GroundConfig>();

  const GroundConfigPtr& GetGroundConfig(const engine::Vector3& position) override;

  static void Reflect(engine::Fields<ObjectGroundEntity>& f);
};

}  // namespace kit
