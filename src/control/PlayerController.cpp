/*
 * Binds the root first and hands the vehicle on only if that succeeds.
 */
#include "control/PlayerController.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"

namespace kit {

void PlayerController::Reflect(engine::Fields<PlayerController>& f) {
  f.Inherit<InitializePlayer>()("InitializeObjects", &PlayerController::InitializeObjects);
}

bool PlayerController::Initialize(VehicleController* vehicle) {
  if (!InitializePlayer::Initialize(vehicle)) {
    engine::Object::Destroy(&gameObject());
    return false;
  }
  // Empty references are skipped, and so is this object itself, since listing it would recurse
  // without end.
  for (const auto& component : InitializeObjects)
    if (InitializePlayer* c = component.get(); c && c != this) c->Initialize(vehicle);
  return true;
}

}  // namespace kit
