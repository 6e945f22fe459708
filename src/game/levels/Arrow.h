#pragma once
// The guide arrow: each physics step it turns to face Target, keeping only its turn about the vertical
// axis (so it stays level when the target is above or below it). The checkpoints set Target; while
// there is none, the optional Visual is hidden. Registers as Instance when it wakes (the checkpoints of
// a level start before objects activated after them, and look for it in their start).

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class Arrow : public engine::Component {
 public:
  static engine::Ref<Arrow> Instance;

  engine::Ref<engine::Transform> Target;
  engine::Ref<engine::GameObject> Visual;  ///< shown only while there is a target

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void Reflect(engine::Fields<Arrow>& f);

 private:
  void Aim();
};

}  // namespace game
