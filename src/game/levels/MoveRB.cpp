#include "game/levels/MoveRB.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace game {

void MoveRB::Reflect(engine::Fields<MoveRB>& f) {
  f("StartPosition", &MoveRB::StartPosition)("EndPosition", &MoveRB::EndPosition)("Speed", &MoveRB::Speed)(
      "UseRBMovePosition", &MoveRB::UseRBMovePosition);
}

void MoveRB::Start() {
  GlobalStartPosition = StartPosition;
  GlobalEndPosition = EndPosition;
  if (engine::Transform* parent = transform().parent()) {
    GlobalStartPosition = parent->TransformPoint(StartPosition);
    GlobalEndPosition = parent->TransformPoint(EndPosition);
  }
  RB = GetComponent<engine::Rigidbody>();
  if (!RB) {
    engine::Log::Error("[{}] MoveRB without a Rigidbody", objectName());
    return;
  }
  transform().setPosition(GlobalStartPosition);
  TargetPosition = GlobalEndPosition;
}

void MoveRB::FixedUpdate() {
  engine::Rigidbody* rb = RB.get();
  if (!rb) return;
  // The object's pose: a start position set on the transform this step is not the body's pose until
  // the next physics step, and after a kinematic move the step has written the body's pose back here.
  engine::Vector3 at = transform().position();
  if (engine::Vec3::Equal(at, TargetPosition))
    TargetPosition = engine::Vec3::Equal(TargetPosition, GlobalStartPosition) ? GlobalEndPosition : GlobalStartPosition;
  engine::Vector3 next = engine::Vec3::MoveTowards(at, TargetPosition, Speed * engine::Time::fixedDeltaTime());
  if (UseRBMovePosition) rb->MovePosition(next);
  else transform().setPosition(next);
}

}  // namespace game
