#pragma once
// Turns its object every frame so that its forward axis points at another node, keeping one of the
// world axes as "up" (billboards, a driver's head, a spotlight following the player).

#include <map>

#include "core/Direction.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Transform;
}

namespace kit {

class LookAtComponent : public engine::Component {
 public:
  LookAtComponent();

  engine::Ref<engine::Transform> LookAtTransform;  ///< node to face; nothing happens without one
  Direction UpWorld = Direction::up;               ///< world axis kept as up
  /// World unit vector of each direction (filled at construction).
  std::map<Direction, engine::Vector3> Directions;

  void Update() override;

  static void Reflect(engine::Fields<LookAtComponent>& f);
};

}  // namespace kit
