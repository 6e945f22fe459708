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
#include "effects/CarSFX.h"
#include "effects/LightObject.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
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
#include "engine/scene/Find.h"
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

int ShotDelayFrames = 24;  ///< frames between the first contact and the crash shot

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

/// FXPREVIEW_TRACE: the live particles of every system of the scene, by object path.
void DumpParticles() {
  if (!std::getenv("FXPREVIEW_TRACE")) return;
  for (engine::ParticleSystem* ps : engine::FindObjectsOfType<engine::ParticleSystem>())
    if (ps->particleCount() > 0) {
      std::string path = ps->gameObject().name();
      for (engine::Transform* t = ps->transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
      std::printf("particles %4d  %s\n", ps->particleCount(), path.c_str());
    }
}

/// FXPREVIEW_TRACE: which lamps of a car are lit.
void DumpLamps(kit::CarController* car) {
  if (!std::getenv("FXPREVIEW_TRACE")) return;
  static const char* kTypes[] = {"Main", "Brake", "TurnLeft", "TurnRight", "Reverse"};
  std::printf("%s lamps lit:", car->gameObject().name().c_str());
  for (kit::LightObject* l : car->GetComponentsInChildren<kit::LightObject>())
    if (l->LightIsOn()) std::printf(" %s(%s)", l->gameObject().name().c_str(), kTypes[static_cast<int>(l->CarLightType)]);
  std::printf("\n");
}

int Shot(Scene& s, const std::string& what) {
  Driver* d = nullptr;
  const bool trace = std::getenv("FXPREVIEW_TRACE") != nullptr;
  if (what == "skid" || what == "dirt") {
    s.Day();
    s.Surface("Grass", {0, -0.001f, 150}, 600, 600);
    s.Surface(what == "dirt" ? "Dirt" : "Asphalt", {0, 0, 150}, 200, 400);
    auto* car = s.Car("coupe", {0, 0.05f, 0}, 0, &d);
    auto* cam = s.Camera({0, 4, -8}, {0, 0, 0});
    if (trace)
      car->CollisionStayAction.Add([&](kit::VehicleController*, const engine::Collision& c) {
        const engine::Collider* mine = c.contactCount() ? c.GetContact(0).thisCollider.get() : nullptr;
        std::printf("%s touching %s (layer %d): %d points, first at %.2f %.2f %.2f sep %.3f, relative %.1f m/s\n",
                    mine ? mine->gameObject().name().c_str() : "?", c.gameObject ? c.gameObject->name().c_str() : "?", c.gameObject ? c.gameObject->layer() : -1, c.contactCount(),
                    c.contactCount() ? c.GetContact(0).point.x : 0.f, c.contactCount() ? c.GetContact(0).point.y : 0.f,
                    c.contactCount() ? c.GetContact(0).point.z : 0.f, c.contactCount() ? c.GetContact(0).separation : 0.f,
                    glm::length(c.relativeVelocity));
      });
    s.Frames(1.f);
    Speed(s, car, d, what == "dirt" ? 60.f : 75.f);
    if (what == "dirt") s.Frames(0.1f);
    // A hand-brake flick into a power slide: the rear tyres spin, heat up and smoke (on dirt: a dust
    // cloud behind the rolling wheels and a thicker one off the sliding ones).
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
    DumpParticles();
    return 0;
  }
  if (what == "crash") {
    s.Day();
    s.Surface("Asphalt", {0, 0, 200}, 60, 500);
    // A concrete guard wall along the right of the road, from 20 m on.
    s.Wall({6.5f, 0.6f, 170}, {1, 1.2f, 300});
    auto* car = s.Car("muscle", {1.5f, 0.05f, 0}, 0, &d);
    auto* cam = s.Camera({0, 3, -8}, {0, 0, 0});
    s.Frames(1.f);
    int hitFrame = -1, frame = 0;
    car->CollisionAction.Add([&](kit::VehicleController*, const engine::Collision& c) {
      if (hitFrame < 0) hitFrame = frame;
      if (trace)
        std::printf("contact with %s (layer %d): %d points, relative %.1f m/s\n", c.gameObject ? c.gameObject->name().c_str() : "?",
                    c.gameObject ? c.gameObject->layer() : -1, c.contactCount(), glm::length(c.relativeVelocity));
    });
    // Up to speed along the wall, then a steer into it; once it hits, it keeps leaning on the wall so
    // that it grinds along it, throwing a spray of sparks.
    d->throttle = 1.f;
    for (; frame < 60 * 30 && car->CurrentSpeed() * 3.6f < 95.f; ++frame) {
      Chase(cam, car, 8.f, 1.8f);
      s.runtime.Frame(1.f / 60.f);
    }
    d->throttle = 0.6f;
    d->steer = 0.35f;
    for (; frame < 60 * 40 && (hitFrame < 0 || frame < hitFrame + ShotDelayFrames); ++frame) {
      if (hitFrame >= 0) d->steer = 0.12f;
      // Behind the car on its left and above, looking along the wall at the side that meets it: the
      // sparks stay in the world where they were thrown, so the spray trails back toward the camera.
      Vector3 p = car->transform().position();
      Vector3 eye(p.x - 2.6f, 2.4f, p.z - 7.5f);
      if (hitFrame < 0) Chase(cam, car, 8.f, 1.8f);
      else cam->transform().SetPositionAndRotation(eye, engine::Quat::LookRotation(Vector3(p.x + 1.2f, 0.6f, p.z + 0.5f) - eye, engine::Vec3::up));
      s.runtime.Frame(1.f / 60.f);
      if (trace && hitFrame >= 0 && (frame - hitFrame) % 5 == 0) {
        Vector3 v = car->RB()->velocity();
        std::printf("%3d after the hit: pos %.2f %.2f %.2f vel %.1f %.1f %.1f\n", frame - hitFrame, p.x, p.y, p.z, v.x, v.y, v.z);
      }
    }
    std::printf("crash: %.0f km/h %d frames after the first contact\n", car->CurrentSpeed() * 3.6f, frame - hitFrame);
    DumpParticles();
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
    DumpParticles();
    return 0;
  }
  if (what == "night") {
    // A coupe with its headlights on, seen from behind on the right; a pickup coming the other way with
    // its hazard lights on; the coupe indicates left and holds its brake.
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
    s.Frames(0.5f);
    // Standing still the brake pedal would select reverse, so the brake lamps are switched directly.
    car->GetComponent<kit::CarLighting>()->SetActiveBrake(true);
    s.Camera({5.5f, 1.6f, -6}, {0.5f, 0.3f, 14});
    s.Frames(0.58f);  // 1.08 s into the blinking (and one more frame below): a lit half
    DumpLamps(car);
    DumpLamps(other);
    return 0;
  }
  if (what == "tail") {
    // The lamps at the back, lit the way the driver lights them: the coupe rolls off and brakes with
    // the pedal while indicating left; the pickup beside it backs up (the brake pedal at a standstill
    // selects reverse) with its hazard lights on.
    s.Night();
    s.Surface("Asphalt", {0, 0, 0}, 14, 200);
    s.Surface("Grass", {0, -0.002f, 0}, 200, 200);
    auto* car = s.Car("coupe", {1.8f, 0.05f, 0}, 0, &d);
    Driver* d2 = nullptr;
    auto* other = s.Car("pickup", {-2.f, 0.05f, 6}, 0, &d2);
    s.Frames(0.5f);
    auto* lights = car->GetComponent<kit::CarLighting>();
    auto* otherLights = other->GetComponent<kit::CarLighting>();
    lights->SwitchMainLights();
    otherLights->SwitchMainLights();
    lights->TurnsEnable(kit::TurnsStates::Left);
    otherLights->TurnsEnable(kit::TurnsStates::Alarm);
    d->throttle = 0.6f;
    d2->brake = 0.3f;
    s.Frames(1.f);
    d->throttle = 0.f;
    d->brake = 0.4f;
    auto* cam = s.Camera({0.f, 1.6f, -4.f}, {0.f, 0.7f, 6.f});
    s.Frames(0.2f);  // 1.2 s into the blinking (and one more frame below): a lit half
    Vector3 mid = (car->transform().position() + other->transform().position()) * 0.5f;
    Vector3 eye = mid + Vector3(0.6f, 1.5f, -7.5f);
    cam->transform().SetPositionAndRotation(eye, engine::Quat::LookRotation(mid + Vector3(0, 0.6f, 0) - eye, engine::Vec3::up));
    if (trace)
      std::printf("coupe %.1f km/h gear %d brake %.2f; pickup %.1f km/h gear %d\n", car->CurrentSpeed() * 3.6f, car->CurrentGear(),
                  car->CurrentBrake(), other->CurrentSpeed() * 3.6f, other->CurrentGear());
    DumpLamps(car);
    DumpLamps(other);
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
  auto* sfx = car->GetComponentInChildren<kit::CarSFX>();
  engine::AudioSource* engineSound = sfx ? sfx->EngineSource.get() : nullptr;
  engine::AudioSource* scrapeSound = sfx ? sfx->FrictionEffectSourceRef.get() : nullptr;
  // FXPREVIEW_TRACE: every 0.1 s the recording's time, pedal, gear, rpm and the engine loop's pitch.
  const bool trace = std::getenv("FXPREVIEW_TRACE") != nullptr;
  int frame = 0;
  auto each = [&] {
    Chase(cam, car);
    if (trace && frame % 6 == 0)
      std::printf("t %5.2f throttle %.2f %5.1f km/h gear %2d rpm %4.0f pitch %.3f%s%s\n", frame / 60.f, d->throttle,
                  car->CurrentSpeed() * 3.6f, car->CurrentGear(), car->EngineRPM(), engineSound ? engineSound->pitch : 0.f,
                  car->InChangeGear() ? " shifting" : "", scrapeSound && scrapeSound->isPlaying() ? " scraping" : "");
    ++frame;
  };
  s.Frames(1.5f, each);
  // Free revs in neutral: throttle ramps up over 3 s, holds on the limiter, then lets go.
  car->Gearbox.AutomaticGearBox = false;
  car->SetCurrentGear(0);
  float t = 0.f;
  s.Frames(5.f, [&] {
    t += 1.f / 60.f;
    d->throttle = t < 3.f ? t / 3.f : (t < 3.6f ? 1.f : 0.f);
    each();
  });
  // Away through the gears.
  car->Gearbox.AutomaticGearBox = true;
  d->throttle = 1.f;
  s.Frames(12.f, each);
  d->throttle = 0.f;
  s.Frames(1.5f, each);
  std::printf("%s: top %.0f km/h, gear %d\n", name.c_str(), car->CurrentSpeed() * 3.6f, car->CurrentGear());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"fxpreview: car effects, rendered and recorded"};
  std::string mode, what, out;
  app.add_option("mode", mode, "shot | engine | crash")->required();
  app.add_option("what", what, "scenario or car");
  app.add_option("out", out, "PNG or WAV to write");
  app.add_option("--delay", ShotDelayFrames, "crash: frames from the first contact to the shot");
  CLI11_PARSE(app, argc, argv);
  if (mode == "crash" && out.empty()) {  // "crash OUT.wav": the scenario is implied
    out = what;
    what = "crash";
  }
  if (out.empty() || what.empty()) {
    std::fprintf(stderr, "fxpreview: usage: fxpreview shot SCENARIO OUT.png | engine CAR OUT.wav | crash OUT.wav\n");
    return 2;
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
    renderer.setDrawing(false);  // every frame is still culled, so visibility-driven effects run
    if (mode == "shot" || mode == "crash") code = Shot(s, what);
    else if (mode == "engine") code = Engine(s, what);
    else {
      std::fprintf(stderr, "fxpreview: unknown mode \"%s\"\n", mode.c_str());
      code = 2;
    }
    if (mode == "crash") s.Frames(2.5f);
    if (code == 0 && mode == "shot") {
      renderer.setDrawing(true);
      s.Frames(1.f / 60.f);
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
