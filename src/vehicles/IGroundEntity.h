#pragma once
// A component on a ground object that tells which surface lies at a world position.

#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "vehicles/GroundConfig.h"

namespace kit {

class IGroundEntity : public engine::Component {
 public:
  /// The surface at a world position (never null for the entities of the kit).
  virtual const GroundConfigPtr& GetGroundConfig(const engine::Vector3& position) = 0;
  bool ReceivesFrameCalls() const override { return false; }
};

}  // namespace kit
