#pragma once
// The finish trigger: at start it replaces the banner with a standard one at the top; when the
// player's car enters (its tag compared with the literal "Player") it sets the game manager's
// game_complete, completes the level, and calls the failure too, which the flag turns into nothing.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"
#include "game/levels/PlayerTrigger.h"

namespace game {

class levelcomplete : public engine::Component {
 public:
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  static void Reflect(engine::Fields<levelcomplete>& f);

 private:
  PlayerTrigger car_{"Player"};
};

}  // namespace game
