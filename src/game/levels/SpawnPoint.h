#pragma once
// Where the player's car starts in a level (its own position and orientation). When the level first
// becomes active it asks the game manager to place the selected car here (the car becomes its child)
// and hands the game manager the driving display, the first object tagged "Race". Resuming a paused
// level does not place the car again (Start runs once).

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class SpawnPoint : public engine::Component {
 public:
  void Start() override;
  static void Reflect(engine::Fields<SpawnPoint>& f);
};

}  // namespace game
