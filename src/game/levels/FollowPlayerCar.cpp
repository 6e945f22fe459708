/*
 * Moves its object to a point above the current player car in LateUpdate.
 */
#include "game/levels/FollowPlayerCar.h"

#include "core/GameController.h"
#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "vehicles/CarController.h"

namespace game {

void FollowPlayerCar::Reflect(engine::Fields<FollowPlayerCar>& f) { f("Height", &FollowPlayerCar::Height); }

void FollowPlayerCar::LateUpdate() {
  kit::GameController* gc = kit::GameController::instance.get();
  kit::CarController* car = gc ? gc->PlayerCar1.get() : nullptr;
  // With no controller, no car or a car that is not live, the object stays where it was.
  if (!car || !car->gameObject().isLive()) return;
  transform().setPosition(car->transform().position() + engine::Vec3::up * Height);
}

}  // namespace game
