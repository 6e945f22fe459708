#include "game/menus/ShowroomCar.h"

#include <vector>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

namespace {

/// Removes every component but the pose and the meshes from a subtree that has not woken.
void StripToMeshes(engine::GameObject& go) {
  std::vector<engine::Component*> doomed;
  for (const auto& c : go.components()) {
    engine::Component* comp = c.get();
    if (dynamic_cast<engine::Transform*>(comp) || dynamic_cast<engine::MeshFilter*>(comp) ||
        dynamic_cast<engine::MeshRenderer*>(comp))
      continue;
    doomed.push_back(comp);
  }
  // Later components may need earlier ones (a wheel its collider): remove from the back.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) engine::Object::DestroyImmediate(*it);
  for (const auto& child : go.children()) StripToMeshes(*child);
}

}  // namespace

void ShowroomCar::Reflect(engine::Fields<ShowroomCar>& f) {
  f("Car", &ShowroomCar::Car)("DoorHinge", &ShowroomCar::DoorHinge)("DriverDoor", &ShowroomCar::DriverDoor)(
      "Seat", &ShowroomCar::Seat)("Title", &ShowroomCar::Title);
}

void ShowroomCar::Awake() {
  engine::GameObject* tpl = Car.get();
  if (!tpl) {
    engine::Log::Error("[{}] ShowroomCar without a car template", objectName());
    return;
  }
  stats_ = CarStats::Of(*tpl);
  BuildModel();
}

void ShowroomCar::BuildModel() {
  // Copied under an inactive holder, so that nothing of the car wakes before it is stripped.
  engine::GameObject* holder = engine::GameObject::Create("Display");
  holder->SetActive(false);
  holder->transform().SetParent(&transform(), false);
  engine::GameObject* copy = engine::Instantiate(*Car.get(), &holder->transform(), false);
  copy->transform().setLocalPosition(engine::Vector3(0.f));
  copy->transform().setLocalRotation(engine::Quaternion(1.f, 0.f, 0.f, 0.f));
  StripToMeshes(*copy);
  model_ = copy;
  if (engine::Transform* seat = copy->transform().Find(Seat)) seat_ = seat;
  else engine::Log::Warning("[{}] the car has no \"{}\" to seat the rider", objectName(), Seat);
  if (engine::Transform* hinge = DoorHinge.get()) {
    if (engine::Transform* door = copy->transform().Find(DriverDoor)) {
      hinge->setPosition(door->position());
      hinge->setRotation(door->rotation());
      door->SetParent(hinge, true);
    } else {
      engine::Log::Error("[{}] the car has no door \"{}\" for the rider", objectName(), DriverDoor);
    }
  }
  holder->SetActive(true);
}

bool ShowroomCar::DoorStandPose(engine::Vector3& position, engine::Quaternion& rotation) const {
  engine::Transform* hinge = DoorHinge.get();
  engine::GameObject* model = model_.get();
  if (!hinge || !model) return false;
  // Half a metre out from the door line and 0.55 m behind the hinge (in the opening), facing in.
  const engine::Transform& car = model->transform();
  engine::Vector3 local = car.InverseTransformPoint(hinge->position());
  float side = local.x < 0.f ? -1.f : 1.f;
  engine::Vector3 stand(local.x + side * 0.5f, 0.f, local.z - 0.55f);
  position = car.TransformPoint(stand);
  engine::Vector3 in = car.TransformDirection(engine::Vector3(-side, 0.f, 0.f));
  rotation = engine::Quat::LookRotation(in, engine::Vector3(0.f, 1.f, 0.f));
  return true;
}

bool ShowroomCar::SeatPose(engine::Vector3& position, engine::Quaternion& rotation) const {
  engine::Transform* seat = seat_.get();
  engine::GameObject* model = model_.get();
  if (!seat || !model) return false;
  // The rider's seated hips sit this far below the eye mark (its helmet then clears the roof).
  position = seat->position() - model->transform().up() * 0.9f;
  rotation = model->transform().rotation();
  return true;
}

}  // namespace game
