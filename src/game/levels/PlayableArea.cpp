/*
 * Checks the player's car against a box and a floor at each physics step. With a game manager
 * present, leaving fails the level; without one, the car is moved back to its start. The two
 * outcomes never mix, because the level branch returns before PutBack.
 */
#include "game/levels/PlayableArea.h"

#include <cmath>

#include "core/GameController.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/levels/GameManager.h"
#include "vehicles/CarController.h"

namespace game {

void PlayableArea::Reflect(engine::Fields<PlayableArea>& f) {
  f("Center", &PlayableArea::Center)("Size", &PlayableArea::Size)("MinY", &PlayableArea::MinY);
}

bool PlayableArea::Contains(const engine::Vector3& p) const {
  // Distances from the centre are compared with half the size, edges included: Size.x 2000 around
  // 0 accepts x from -1000 to 1000. With the default height of 1000 the box reaches down to -500,
  // so MinY at -20 decides first.
  const engine::Vector3 d = glm::abs(p - Center);
  return p.y >= MinY && d.x <= Size.x * 0.5f && d.y <= Size.y * 0.5f && d.z <= Size.z * 0.5f;
}

engine::Transform* PlayableArea::PlayerCar() {
  if (kit::GameController* gc = kit::GameController::instance.get())
    if (kit::CarController* car = gc->PlayerCar1.get()) return &car->transform();
  if (GameManager* gm = GameManager::Instance.get()) return gm->SelectedCharacter.get();
  return nullptr;
}

void PlayableArea::FixedUpdate() {
  engine::Transform* car = PlayerCar();
  if (!car || !car->gameObject().isLive()) return;
  const engine::Vector3 p = car->position();
  if (Contains(p)) return;
  if (GameManager* gm = GameManager::Instance.get()) {
    // The car may stay outside for many steps; the flag keeps GameOver and the log line to one
    // call.
    if (failed_) return;
    failed_ = true;
    engine::Log::Info("[{}] the car left the playable area at ({:.1f}, {:.1f}, {:.1f})", objectName(), p.x, p.y, p.z);
    gm->GameOver(FailReason::OutOfBounds);
    return;
  }
  PutBack(*car);
}

void PlayableArea::PutBack(engine::Transform& car) {
  engine::Vector3 pos(0.f);
  engine::Quaternion rot = engine::Quat::identity;
  if (kit::GameController* gc = kit::GameController::instance.get(); gc && !gc->StartPositions.empty() && gc->StartPositions[0]) {
    pos = gc->StartPositions[0]->position();
    rot = gc->StartPositions[0]->rotation();
  }
  engine::Log::Info("[{}] the car left the playable area; put back at the start", objectName());
  // Raised half a unit above the start point.
  car.SetPositionAndRotation(pos + engine::Vec3::up * 0.5f, rot);
  if (auto* rb = car.gameObject().GetComponent<engine::Rigidbody>()) {
    // Moving the transform leaves the body's motion as it was, so both velocities are cleared too.
    rb->setVelocity(engine::Vector3(0.f));
    rb->setAngularVelocity(engine::Vector3(0.f));
  }
}

}  // namespace game
