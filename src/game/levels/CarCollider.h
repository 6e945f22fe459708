#pragma once
// The car's collision counter (on each car of the gameplay scene's car holder): in mode 1 every
// contact of the car's body that begins costs a health point through the game manager, which plays
// the next health icon or, with none left, fails the level. In mode 2 collisions cost nothing.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class CarCollider : public engine::Component {
 public:
  int CurrentHealth = 3;

  void OnCollisionEnter(const engine::Collision& collision) override;
  static void Reflect(engine::Fields<CarCollider>& f);
};

}  // namespace game
