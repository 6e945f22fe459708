/*
 * Carries out the steps of getting into a car: play the active door's animations, move the rider
 * to authored places, then load level selection. The steps keep no record of each other, so their
 * order is up to the caller, who reaches them through the names in ReflectMethods.
 */
#include "game/levels/Rider.h"

#include "engine/animation/Animation.h"
#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/menus/Constants.h"
#include "game/menus/SceneFlow.h"

namespace game {

void Rider::Reflect(engine::Fields<Rider>& f) {
  f("Door", &Rider::Door)("SitLocation", &Rider::SitLocation)("DoorLocation", &Rider::DoorLocation);
}

void Rider::ReflectMethods(engine::Methods<Rider>& m) {
  m("OpenDoor", &Rider::OpenDoor)("Sit", &Rider::Sit)("CloseDoor", &Rider::CloseDoor)("NextScene", &Rider::NextScene);
}

// Skips empty references and doors whose object is inactive; with several active, the earliest in
// Door wins.
engine::Animation* Rider::ActiveDoor() const {
  for (const auto& d : Door)
    if (engine::Animation* a = d.get(); a && a->gameObject().activeInHierarchy()) return a;
  return nullptr;
}

void Rider::OpenDoor() {
  engine::Animation* door = ActiveDoor();
  if (!door) return;
  door->Play(Constants::OpenDoorAnimation);
  if (engine::Transform* at = DoorLocation.get()) {
    transform().setPosition(at->position());
    transform().setRotation(at->rotation());
  }
}

void Rider::Sit() {
  if (engine::Transform* at = SitLocation.get()) {
    transform().setPosition(at->position());
    transform().setRotation(at->rotation());
  }
  // Applied even when SitLocation is empty, so the rider shrinks without moving.
  transform().setLocalScale(engine::Vector3(0.8f));
}

void Rider::CloseDoor() {
  engine::Animation* door = ActiveDoor();
  if (!door) return;
  door->Play(Constants::CloseDoorAnimation);
  // The wait starts together with the animation. With no active door the method has already
  // returned, so no scene change is started.
  StartRoutine(NextSceneAfter(0.5f));
}

engine::Routine Rider::NextSceneAfter(float seconds) {
  co_await engine::WaitForSeconds(seconds);
  NextScene();
}

void Rider::NextScene() { SceneFlow::LoadThroughLoading(Constants::LevelSelectionScene); }

}  // namespace game
