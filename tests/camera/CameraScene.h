#pragma once
// Camera scenarios on a fixed clock with the game's own assets: the camera rig from the player
// template (or a small one built in code), the real cars, and helpers to drive a car at an exact
// velocity (set before each fixed step, so the car's own speed and slide angle read exactly that).

#include <functional>
#include <string>

#include "camera/CameraController.h"
#include "control/UserInput.h"
#include "engine/assets/Instantiate.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "vehicles/CarScene.h"

namespace camera_test {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

/// A rig built in code, for cases that need the preset defaults rather than the template's tuning.
struct CodeRig {
  engine::GameObject* root = nullptr;
  kit::CameraController* cam = nullptr;
  Transform* yaw = nullptr;
  Transform* pitch = nullptr;
  Transform* view = nullptr;
  Transform* shake = nullptr;
  engine::Camera* camera = nullptr;

  /// A marker node under the pitch pivot (where the view node's pose is authored).
  Transform* Marker(const std::string& name, Vector3 position, Quaternion rotation) const {
    auto* m = engine::GameObject::Create(name);
    m->transform().SetParent(pitch, false);
    m->transform().SetLocalPose(position, rotation);
    return &m->transform();
  }
};

class CameraTest : public car_test::CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    engine::PlayerPrefs::Use(engine::PrefsStore::InMemory());
    engine::Random::InitState(7);
  }
  void TearDown() override {
    CarTest::TearDown();
    engine::PlayerPrefs::Close();
  }

  /// A new runtime (a level or game restart); the persistent store stays as it is.
  void Restart() {
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, AssetRoot());
  }

  /// The camera rig of the player templates.
  kit::CameraController* TemplateRig() {
    std::string error;
    engine::GameObject* tmpl = assets->Template("player/CameraRig", error);
    EXPECT_NE(tmpl, nullptr) << error;
    if (!tmpl) return nullptr;
    return engine::Instantiate(*tmpl)->GetComponent<kit::CameraController>();
  }

  /// Root → yaw → pitch → view → shake → camera; `configure` adds presets (and markers) before the
  /// controller wakes.
  CodeRig BuildRig(const std::function<void(CodeRig&)>& configure) {
    CodeRig r;
    r.root = engine::GameObject::Create("Rig");
    r.root->SetActive(false);
    auto child = [](Transform* parent, const char* name) {
      auto* go = engine::GameObject::Create(name);
      go->transform().SetParent(parent, false);
      return &go->transform();
    };
    r.yaw = child(&r.root->transform(), "Yaw");
    r.pitch = child(r.yaw, "Pitch");
    r.view = child(r.pitch, "View");
    r.shake = child(r.view, "Shake");
    r.camera = child(r.shake, "Camera")->gameObject().AddComponent<engine::Camera>();
    r.cam = r.root->AddComponent<kit::CameraController>();
    r.cam->HorizontalRotation = r.yaw;
    r.cam->VerticalRotation = r.pitch;
    r.cam->CameraViewTransform = r.view;
    r.cam->CameraShakeTransform = r.shake;
    r.cam->MainCamera = r.camera;
    configure(r);
    r.root->SetActive(true);
    return r;
  }

  /// A car hanging in the air without gravity: no ground, no tyre forces, so a set velocity stays.
  kit::CarController* FloatingCar(const std::string& path = "cars/hatchback") {
    kit::CarController* car = SpawnCar(path, {0, 50, 0});
    car->RB()->setUseGravity(false);
    return car;
  }

  /// One fixed step (one frame of 0.02 s) at exactly `velocity`.
  void StepAt(kit::CarController* car, Vector3 velocity) {
    car->RB()->setVelocity(velocity);
    car->RB()->setAngularVelocity(Vector3(0.f));
    Step();
  }
  void RunAt(kit::CarController* car, Vector3 velocity, float seconds) {
    for (int i = 0, n = static_cast<int>(seconds / 0.02f + 0.5f); i < n; ++i) StepAt(car, velocity);
  }
  /// `speed` m/s at `angle` degrees to the right of the car's nose, in the horizontal plane.
  static Vector3 Heading(const kit::CarController* car, float angle, float speed) {
    Vector3 forward = car->transform().forward();
    forward.y = 0.f;
    return engine::Quat::AngleAxis(angle, engine::Vec3::up) * engine::Vec3::Normalized(forward) * speed;
  }

  /// Binds `cam` and runs the frame in which its start routine places the rig.
  void Bind(kit::CameraController* cam, kit::VehicleController* vehicle) {
    cam->Initialize(vehicle);
    Step();
  }
};

inline float Yaw(const Quaternion& q) {
  Vector3 f = q * engine::Vec3::forward;
  return engine::Vec3::SignedAngle(engine::Vec3::forward, Vector3(f.x, 0.f, f.z), engine::Vec3::up);
}

}  // namespace camera_test
