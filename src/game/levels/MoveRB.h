#pragma once
// A body that shuttles between two points at Speed units per second: StartPosition and EndPosition
// are in the parent's space when the object has a parent (world space otherwise), turned into world
// points at start. Each physics step it heads for the other end once it stands on the one it was
// heading for, and steps toward its target without overshooting: kinematically with
// UseRBMovePosition (pushing what it meets), or by setting its position.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
}

namespace game {

class MoveRB : public engine::Component {
 public:
  engine::Vector3 StartPosition{0.f}, EndPosition{0.f};
  float Speed = 10.f;  ///< units per second
  bool UseRBMovePosition = false;
  engine::Vector3 GlobalStartPosition{0.f}, GlobalEndPosition{0.f}, TargetPosition{0.f};
  engine::Ref<engine::Rigidbody> RB;

  void Start() override;
  void FixedUpdate() override;
  static void Reflect(engine::Fields<MoveRB>& f);
};

}  // namespace game
