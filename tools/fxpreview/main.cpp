// fxpreview: scripted scenes of the car effects, for eyes and ears while tuning them.
//
//   fxpreview shot skid|dirt|crash|smoke|night|tail OUT.png   a frame of the scenario (1280×720)
//   fxpreview engine hatchback|coupe|pickup|muscle OUT.wav    the car revving in neutral from idle to
//                                                             the limiter and back, then accelerating
//                                                             through the gears (listener in the chase
//                                                             camera's place)
//   fxpreview crash OUT.wav                                   the sound of the crash scenario
//
// Run from anywhere; it reads the source assets and the generated ones of the build it belongs to.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <string>

#include "control/ICarControl.h"
#include "core/KitTypes.h"
#include "damage/DamageableObject.h"
#include "effects/CarLighting.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "vehicles/CarController.h"

namespace {

using engine::Vector3;

/// A driver whose pedals the script sets.
class Driver : public engine::Component, public kit::ICarControl {
 public:
  float throttle = 0.f, brake = 0.f, steer = 0.f;
  bool handBrake = false, boost = false;
  float Acceleration() const override { return throttle; }
  float BrakeReverse() const override { return brake; }
  float Horizontal() const override { return steer; }
  float Pitch() const override { return 0.f; }
  bool HandBrake() const override { return handBrake; }
  bool Boost() const override { return boost; }
};

int ShotDelayFrames = 5;  ///< frames between the first contact and the crash shot

struct Scene {
  engine::Runtime& runtime;
  engine::Assets& assets;

  engine::GameObject* Template(const std::string& path, Vector3 at, float yaw = 0.f) {
    std::string error;
    engine::GameObject* t = assets.Template(path, error);
    if (!t) {
      std::fprintf(stderr, "fxpreview: %s\n", error.c_str());
      std::exit(2);
    }
    return engine::Instantiate(*t, at, engine::Quat::Euler(0, yaw, 0));
  }
  /// A ground surface template stretched to w × l metres, its top at y = 0.
  void Surface(const std::string& name, Vector3 centre, float w, float l) {
    engine::GameObject* g = Template("ground/" + name, centre);
    g->transform().Find("Surface")->setLocalScale({w, 0.2f, l});
  }
  kit::CarController* Car(const std::string& name, Vector3 at, float yaw, Driver** driver) {
    auto* car = Template("cars/" + name, at, yaw)->GetComponent<kit::CarController>();
    auto* d = car->gameObject().AddComponent<Driver>();
    car->SetCarControl(engine::Ref<kit::ICarControl>::FromParts(d, d));
    if (driver) *driver = d;
    return car;
  }
  engine::Camera* Camera(Vector3 at, Vector3 lookAt) {
    auto* go = engine::GameObject::Create("Camera");
    go->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(lookAt - at, engine::Vec3::up));
    go->AddComponent<engine::AudioListener>();
    auto* cam = go->AddComponent<engine::Camera>();
    cam->fieldOfView = 50.f;
    cam->farClipPlane = 600.f;
    return cam;
  }
  void Day() {
    auto* rs = engine::GameObject::Create("Render Settings")->AddComponent<engine::RenderSettings>();
    rs->sunRotation = {42, -35, 0};
    rs->fogStartDistance = 30.f;
    rs->fogEndDistance = 320.f;
  }
  void Night() { Template("lighting/Night", Vector3(0.f)); }
  void Frames(float seconds, const std::function<void()>& each = {}) {
    int n = static_cast<int>(seconds * 60.f + 0.5f);
    for (int i = 0; i < n; ++i) {
      if (each) each();
      runtime.Frame(1.f / 60.f);
    }
  }
  void Wall(Vector3 centre, Vector3 size) {
    auto* go = engine::GameObject::Create("Wall");
    go->setLayer(engine::LayerMask::NameToLayer("Obstacle"));
    go->transform().setPosition(centre);
    go->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Primitives::Box(size);
    go->AddComponent<engine::MeshRenderer>()->sharedMaterials = {assets.Load<engine::Material>("materials/Concrete.json")};
    go->AddComponent<engine::BoxCollider>()->setSize(size);
  }
};

/// Follows the car from behind and above, as the chase camera does.
void Chase(engine::Camera* cam, kit::CarController* car, float back = 6.5f, float up = 2.2f) {
  engine::Transform& t = car->transform();
  Vector3 fwd = t.forward();
  fwd.y = 0.f;
  fwd = engine::Vec3::Normalized(fwd);
  Vector3 at = t.position() - fwd * back + Vector3(0, up, 0);
  cam->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(t.position() + Vector3(0, 0.8f, 0) - at, engine::Vec3::up));
}

void Speed(Scene& s, kit::CarController* car, Driver* d, float kmh) {
  d->throttle = 1.f;
  for (int i = 0; i < 60 * 30 && car->CurrentSpeed() * 3.6f < kmh; ++i) s.runtime.Frame(1.f / 60.f);
  d->throttle = 0.f;
}

int Shot(Scene& s, const std::string& what) {
  Driver* d = nullptr;
  if (what == "skid" || what == "dirt") {
    s.Day();
    s.Surface("Asphalt", {0, 0, 150}, 200, 400);
    s.Surface("Grass", {0, -0.001f, 150}, 600, 600);
    if (what == "dirt") s.Surface("Dirt", {0, 0.001f, 260}, 200, 200);
    auto* car = s.Car("coupe", {0, 0.05f, 0}, 0, &d);
    auto* cam = s.Camera({0, 4, -8}, {0, 0, 0});
    s.Frames(1.f);
    Speed(s, car, d, what == "dirt" ? 60.f : 75.f);
    if (what == "dirt") s.Frames(0.1f);
    // A hand-brake flick into a power slide: the rear tyres spin, heat up and smoke.
    d->handBrake = true;
    d->steer = 1.f;
    d->throttle = 0.3f;
    s.Frames(0.8f);
    d->handBrake = false;
    d->throttle = 1.f;
    s.Frames(what == "dirt" ? 1.2f : 3.2f);
    Vector3 p = car->transform().position();
    Vector3 eye = p + Vector3(-8, 4.f, -9);
    cam->transform().SetPositionAndRotation(eye, engine::Quat::LookRotation(p - eye, engine::Vec3::up));
    s.Frames(1.f / 60.f);
    return 0;
  }
  if (what == "crash") {
    s.Day();
    s.Surface("Asphalt", {0, 0, 100}, 60, 300);
    s.Wall({8, 1.f, 60}, {40, 2, 1});
    // Hits the wall at an angle, so that it grinds along it.
    auto* car = s.Car("muscle", {-8, 0.05f, 0}, 8, &d);
    auto* cam = s.Camera({0, 3, -8}, {0, 0, 0});
    s.Frames(1.f);
    d->throttle = 1.f;
    int hitFrame = -1, frame = 0;
    car->CollisionAction.Add([&](kit::VehicleController*, const engine::Collision& c) {
      if (hitFrame < 0) hitFrame = frame;
      if (std::getenv("FXPREVIEW_TRACE"))
        std::printf("contact with %s (layer %d): %d points, relative %.1f m/s\n", c.gameObject ? c.gameObject->name().c_str() : "?",
                    c.gameObject ? c.gameObject->layer() : -1, c.contactCount(), glm::length(c.relativeVelocity));
    });
    for (; frame < 60 * 20 && (hitFrame < 0 || frame < hitFrame + ShotDelayFrames); ++frame) {
      s.runtime.Frame(1.f / 60.f);
      if (std::getenv("FXPREVIEW_TRACE") && hitFrame >= 0) {
        Vector3 p = car->transform().position(), v = car->RB()->velocity();
        auto count = [&](const char* n) {
          engine::Transform* t = car->transform().Find(std::string("Effects/") + n);
          return t ? t->gameObject().GetComponent<engine::ParticleSystem>()->particleCount() : -1;
        };
        std::printf("%d pos %.2f %.2f %.2f vel %.1f %.1f %.1f sparks %d debris %d\n", frame - hitFrame, p.x, p.y, p.z, v.x, v.y,
                    v.z, count("SparkShower"), count("Debris"));
      }
      if (hitFrame < 0) Chase(cam, car, 8.f, 1.6f);
      if (hitFrame >= 0) {
        Vector3 p = car->transform().position();
        Vector3 eye = Vector3(p.x + 5.5f, 1.5f, 57.5f);
        cam->transform().SetPositionAndRotation(eye, engine::Quat::LookRotation(Vector3(p.x + 0.3f, 0.9f, 59.3f) - eye, engine::Vec3::up));
      }
    }
    std::printf("crash at %.0f km/h\n", car->CurrentSpeed() * 3.6f);
    if (std::getenv("FXPREVIEW_TRACE"))
      if (engine::Transform* t = car->transform().Find("Effects/SparkShower"))
        for (const auto& p : t->gameObject().GetComponent<engine::ParticleSystem>()->particles())
          std::printf("spark at %.2f %.2f %.2f v %.1f %.1f %.1f size %.2f age %.2f/%.2f\n", p.position.x, p.position.y, p.position.z,
                      p.velocity.x, p.velocity.y, p.velocity.z, p.size(), p.age, p.startLifetime);
    return 0;
  }
  if (what == "smoke") {
    s.Day();
    s.Surface("Asphalt", {0, 0, 0}, 60, 60);
    const char* cars[] = {"hatchback", "pickup", "coupe"};
    float health[] = {70, 45, 20};
    for (int i = 0; i < 3; ++i) {
      auto* car = s.Car(cars[i], {static_cast<float>(i - 1) * 3.6f, 0.05f, 0}, 0, nullptr);
      s.Frames(0.05f);
      car->EngineDamageableObject->SetDamage(100.f - health[i]);
    }
    s.Camera({-3, 3.2f, 9.5f}, {0, 1.2f, 0});
    s.Frames(3.f);
    return 0;
  }
  if (what == "night" || what == "tail") {
    s.Night();
    s.Surface("Asphalt", {0, 0, 0}, 14, 200);
    s.Surface("Grass", {0, -0.002f, 0}, 200, 200);
    auto* car = s.Car("coupe", {1.8f, 0.05f, 0}, 0, &d);
    Driver* d2 = nullptr;
    auto* other = s.Car("pickup", {-1.8f, 0.05f, 14}, 180, &d2);
    s.Frames(0.5f);
    car->GetComponent<kit::CarLighting>()->SwitchMainLights();
    other->GetComponent<kit::CarLighting>()->SwitchMainLights();
    other->GetComponent<kit::CarLighting>()->TurnsEnable(kit::TurnsStates::Alarm);
    car->GetComponent<kit::CarLighting>()->TurnsEnable(kit::TurnsStates::Left);
    d->brake = 0.f;
    s.Frames(0.5f);
    car->GetComponent<kit::CarLighting>()->SetActiveBrake(true);
    if (what == "night") s.Camera({5.5f, 1.6f, -6}, {0.5f, 0.3f, 14});
    else s.Camera({4.5f, 1.5f, -7.5f}, {1.8f, 0.7f, 0});
    s.Frames(0.6f);  // 1.1 s into the blinking: a lit half
    return 0;
  }
  std::fprintf(stderr, "fxpreview: unknown scenario \"%s\"\n", what.c_str());
  return 2;
}

int Engine(Scene& s, const std::string& name) {
  s.Day();
  s.Surface("Asphalt", {0, 0, 600}, 60, 1400);
  Driver* d = nullptr;
  auto* car = s.Car(name, {0, 0.05f, 0}, 0, &d);
  auto* cam = s.Camera({0, 2, -6}, {0, 0, 0});
  s.Frames(1.5f, [&] { Chase(cam, car); });
  // Free revs in neutral: throttle ramps up over 3 s, holds on the limiter, then lets go.
  car->Gearbox.AutomaticGearBox = false;
  car->SetCurrentGear(0);
  float t = 0.f;
  s.Frames(5.f, [&] {
    t += 1.f / 60.f;
    d->throttle = t < 3.f ? t / 3.f : (t < 3.6f ? 1.f : 0.f);
    Chase(cam, car);
  });
  // Away through the gears.
  car->Gearbox.AutomaticGearBox = true;
  d->throttle = 1.f;
  int n = 0;
  s.Frames(12.f, [&] {
    Chase(cam, car);
    if (std::getenv("FXPREVIEW_TRACE") && n++ % 30 == 0)
      std::printf("%5.1f km/h gear %d rpm %4.0f x %.2f y %.2f z %.1f yaw %.1f grounded %d\n", car->CurrentSpeed() * 3.6f,
                  car->CurrentGear(), car->EngineRPM(), car->transform().position().x, car->transform().position().y,
                  car->transform().position().z, car->transform().eulerAngles().y, car->VehicleIsGrounded());
  });
  d->throttle = 0.f;
  s.Frames(1.5f, [&] { Chase(cam, car); });
  std::printf("%s: top %.0f km/h, gear %d\n", name.c_str(), car->CurrentSpeed() * 3.6f, car->CurrentGear());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"fxpreview: car effects, rendered and recorded"};
  std::string mode, what, out;
  app.add_option("mode", mode, "shot | engine | crash")->required();
  app.add_option("what", what, "scenario or car");
  app.add_option("out", out, "PNG or WAV to write")->required();
  app.add_option("--delay", ShotDelayFrames, "crash: frames from the first contact to the shot");
  CLI11_PARSE(app, argc, argv);
  if (mode == "crash") {
    out = what.empty() ? out : what;
    what = "crash";
  }

  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  kit::RegisterKitTypes();
  std::string root = engine::Assets::DefaultRoot(), error;
  if (!engine::ProjectSettings::Get().Load(root + "/project.json", error)) {
    std::fprintf(stderr, "fxpreview: %s\n", error.c_str());
    return 2;
  }
  engine::Application::SetHeadless(true);
  engine::WindowOptions wo;
  wo.headless = true;
  wo.vsync = false;
  auto window = engine::Window::Open(wo, error);
  if (!window) {
    std::fprintf(stderr, "fxpreview: %s\n", error.c_str());
    return 3;
  }
  int code = 0;
  {
    engine::Runtime runtime;
    engine::Assets& assets = engine::Assets::Install(runtime, root);
    engine::RenderSystem& renderer = engine::RenderSystem::Install(runtime);
    if (!renderer.CreateDevice(wo.width, wo.height, error)) {
      std::fprintf(stderr, "fxpreview: %s\n", error.c_str());
      return 3;
    }
    engine::AudioSystem::Settings audio;
    audio.device = engine::AudioSystem::Device::Loopback;
    if (mode != "shot") audio.captureFile = out;
    engine::AudioSystem::Install(runtime, audio);
    Scene s{runtime, assets};
    if (mode == "shot" || mode == "crash") code = Shot(s, what);
    else if (mode == "engine") code = Engine(s, what);
    else {
      std::fprintf(stderr, "fxpreview: unknown mode \"%s\"\n", mode.c_str());
      code = 2;
    }
    if (mode == "crash") s.Frames(2.5f);
    if (code == 0 && mode == "shot") {
      if (!renderer.SaveScreenshot(out, error)) {
        std::fprintf(stderr, "fxpreview: %s\n", error.c_str());
        code = 4;
      } else {
        std::printf("fxpreview: %s\n", out.c_str());
      }
    }
  }
  return code;
}
