#pragma once
// The car test track with the small test bike and trailer of tests/data/vehicles/twowheel on top of
// the game's own assets, and a hitch for the game's cars.

#include "engine/physics/SphereCollider.h"
#include "vehicles/BikeController.h"
#include "vehicles/CarScene.h"
#include "vehicles/TrailerController.h"

namespace car_test {

class TwoWheelTest : public CarTest {
 protected:
  void SetUp() override {
    runtime.reset();  // one runtime at a time (a test may start afresh)
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, CRUMPLE_SOURCE_ASSETS,
                                      {crumple_test::TestData("vehicles/twowheel"), engine::Assets::DefaultGeneratedRoot()});
  }

  kit::BikeController* SpawnBike(engine::Vector3 position = {0, 0.05f, 0}, const std::string& path = "test/bike") {
    auto* car = SpawnCar(path, position);
    return car ? dynamic_cast<kit::BikeController*>(car) : nullptr;
  }

  /// A template instanced at `position` facing +z.
  template <class T>
  T* Spawn(const std::string& path, engine::Vector3 position) {
    std::string error;
    engine::GameObject* tmpl = assets->Template(path, error);
    EXPECT_NE(tmpl, nullptr) << error;
    if (!tmpl) return nullptr;
    return engine::Instantiate(*tmpl, position, engine::Quat::identity)->GetComponent<T>();
  }

  /// A tow ball 12 cm behind the car's tail at 0.45 m, with a small trigger that finds trailer couplers.
  static engine::Transform* AddHitch(kit::CarController& car) {
    auto* hitch = engine::GameObject::Create("Hitch");
    hitch->setLayer(engine::LayerMask::NameToLayer("TrailerConnector"));
    engine::Transform& t = hitch->transform();
    t.SetParent(&car.transform(), false);
    const engine::Bounds& b = car.Bounds();
    t.setLocalPosition({0.f, 0.45f, b.center.z - b.extents.z - 0.12f});
    auto* ball = hitch->AddComponent<engine::SphereCollider>();
    ball->setRadius(0.1f);
    ball->setIsTrigger(true);
    car.TrailerConnectorPosition = &t;
    car.TrailerConnectorMask = engine::LayerMask::GetMask({"TrailerConnector"});
    return &t;
  }

  /// Degrees of lean of a bike now (positive rolled left).
  static float Lean(const kit::BikeController& bike) {
    const engine::Transform& t = bike.transform();
    return kit::BikeController::LeanAngle(t.up(), t.forward(), t.right());
  }
};

}  // namespace car_test
