#pragma once
// A trigger volume that ends the level when the player's car enters it: LevelComplete completes it,
// LevelFail fails it (water, the map's edge, a no-go zone). Colliders without the "Player" tag pass
// through. It stays armed: every later entry of the car calls the same operation again (the game
// manager's own rules decide what that does). A car counts once however many colliders it has.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"
#include "game/levels/GameStateHandler.h"
#include "game/levels/PlayerTrigger.h"
#include "game/menus/Constants.h"

namespace game {

class LevelStateHandler : public engine::Component {
 public:
  GameStateHandler ActionToPerform = GameStateHandler::LevelComplete;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  static void Reflect(engine::Fields<LevelStateHandler>& f);

 private:
  PlayerTrigger car_{Constants::PlayerTag};
};

}  // namespace game
