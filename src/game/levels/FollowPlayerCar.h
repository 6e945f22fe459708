#pragma once
// Keeps its object over the player's car (the game controller's current car) every frame, Height
// metres above the car's origin, without turning with it: the guide arrow rides above the roof this
// way while its own rotation points the way.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class FollowPlayerCar : public engine::Component {
 public:
  float Height = 2.6f;  ///< metres above the car's origin (on the ground under the car)

  void LateUpdate() override;
  static void Reflect(engine::Fields<FollowPlayerCar>& f);
};

}  // namespace game
