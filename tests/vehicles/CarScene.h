#pragma once
// A test track for car scenarios: the game's own assets, a flat floor and a scripted driver.

#include <cmath>
#include <cstdlib>
#include <string>

#include "control/ICarControl.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace car_test {

/// A driver whose pedals and wheel the test sets directly.
class ScriptedDriver : public engine::Component, public kit::ICarControl {
 public:
  float throttle = 0.f, brake = 0.f, steer = 0.f, pitch = 0.f;
  bool handBrake = false, boost = false;
  float Acceleration() const override { return throttle; }
  float BrakeReverse() const override { return brake; }
  float Horizontal() const override { return steer; }
  float Pitch() const override { return pitch; }
  bool HandBrake() const override { return handBrake; }
  bool Boost() const override { return boost; }
};

class CarTest : public crumple_test::RuntimeTest {
 protected:
  std::string AssetRoot() const override { return CRUMPLE_SOURCE_ASSETS; }

  /// A floor whose top is at y = 0 (layer Default): a pad of 600 m × 600 m round the origin and a
  /// straight road `length` metres long along +z.
  engine::GameObject* Floor(float length = 4000.f) {
    auto* root = engine::GameObject::Create("Floor");
    auto slab = [&](engine::Vector3 centre, engine::Vector3 size) {
      auto* t = engine::GameObject::Create("Slab");
      t->transform().SetParent(&root->transform(), false);
      t->transform().setPosition(centre);
      t->AddComponent<engine::BoxCollider>()->setSize(size);
    };
    slab({0, -0.5f, 0}, {600, 1, 600});
    slab({0, -0.5f, 300 + length / 2}, {100, 1, length});
    return root;
  }

  /// A car from its template, standing at `position` facing +z, driven by a scripted driver.
  kit::CarController* SpawnCar(const std::string& templatePath, engine::Vector3 position = {0, 0.05f, 0}) {
    std::string error;
    engine::GameObject* tmpl = assets->Template(templatePath, error);
    EXPECT_NE(tmpl, nullptr) << error;
    if (!tmpl) return nullptr;
    engine::GameObject* go = engine::Instantiate(*tmpl, position, engine::Quat::identity);
    auto* car = go->GetComponent<kit::CarController>();
    driver = go->AddComponent<ScriptedDriver>();
    car->SetCarControl(engine::Ref<kit::ICarControl>::FromParts(driver, driver));
    return car;
  }

  /// Game seconds at 60 frames per second (three fixed steps every 0.05 s).
  void Run(float seconds) { runtime->RunFor(seconds, 1.f / 60.f); }

  float KmH(kit::CarController* car) const { return car->CurrentSpeed() * 3.6f; }

  ScriptedDriver* driver = nullptr;
};

}  // namespace car_test
