#pragma once
// One gate of a checkpoint chain: the checkpoints of a chain are the children of one parent, in the
// order they are to be passed; only the first is active as authored. Passing checkpoint K (the car
// enters its trigger) aims the guide arrow at checkpoint K + 1 and activates it, or, after the last,
// at the level's destination (the first object tagged "Target"); then K deactivates itself.
//
// Choices where the design misbehaves: a checkpoint that starts aims the arrow at the first *active*
// checkpoint of its chain (each checkpoint starts when it is activated, and aiming back at the first
// child would send the arrow to the gate just passed); and a checkpoint ignores the car while an
// earlier one of its chain is still active, so even a chain authored all active is passed in order.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"
#include "game/levels/PlayerTrigger.h"
#include "game/menus/Constants.h"

namespace game {

class CheckPoint : public engine::Component {
 public:
  int CurrentTarget = 0;  ///< index among the siblings of the checkpoint the arrow was last sent to

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  static void Reflect(engine::Fields<CheckPoint>& f);

 private:
  PlayerTrigger car_{Constants::PlayerTag};
};

}  // namespace game
