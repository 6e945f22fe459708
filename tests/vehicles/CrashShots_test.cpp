// Pictures of the crash tests for a person to look at: with CRUMPLE_CRASH_SHOTS=DIR set, each speed's
// run of the crash-test scene is rendered (1280x720, the scene's four fixed cameras) just before the
// hits and after the cars have come to rest, into DIR/crash-<kmh>-before.png and -after.png. Without it
// the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/scene/Find.h"
#include "engine/render/RenderSystem.h"
#include "vehicles/CrashScene.h"

namespace car_test {
namespace {

class CrashShots : public CrashTest {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("CRUMPLE_CRASH_SHOTS");
    if (!dir || !*dir) GTEST_SKIP() << "set CRUMPLE_CRASH_SHOTS=DIR to render the crash tests";
    folder = dir;
    CrashTest::SetUp();
  }
  /// Renders one frame (drawing is off in between: llvmpipe takes ~0.2 s a frame here) and saves it.
  void Shot(const std::string& name) {
    Cameras(true);
    runtime->Frame(1.f / 60.f);
    Cameras(false);
    std::string error;
    ASSERT_TRUE(renderer->SaveScreenshot(folder + "/" + name, error)) << error;
  }
  static void Cameras(bool on) {
    for (engine::Camera* c : engine::FindObjectsOfType<engine::Camera>()) c->setEnabled(on);
  }
  std::string folder;
  engine::RenderSystem* renderer = nullptr;
};

TEST_F(CrashShots, BeforeAndAfterEachHit) {
  engine::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.headless = true;
  o.vsync = false;
  std::string error;
  auto window = engine::Window::Open(o, error);
  ASSERT_TRUE(window) << error;
  for (int kmh : {50, 100}) {
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, AssetRoot());
    renderer = &engine::RenderSystem::Install(*runtime);
    ASSERT_TRUE(renderer->CreateDevice(o.width, o.height, error)) << error;
    auto lanes = LoadCrashTest();
    Cameras(false);
    // Close enough that the cars are in view just before the hits.
    const float before = (35.f - 6.f) / (static_cast<float>(kmh) / 3.6f);
    Crash(lanes, static_cast<float>(kmh), before);
    Shot("crash-" + std::to_string(kmh) + "-before.png");
    Drive(lanes, 6.f);
    Shot("crash-" + std::to_string(kmh) + "-after.png");
    // Close-ups: each lane's camera moved to the front corner of its car, wherever it came to rest.
    const char* cameras[] = {"Cameras/WallCamera", "Cameras/PoleCamera", "Cameras/RampCamera"};
    for (size_t i = 0; i < lanes.size(); ++i) {
      engine::Transform& car = lanes[i].car->transform();
      engine::Vector3 nose = car.TransformPoint({0, 0.6f, 1.9f});
      engine::Vector3 eye = car.TransformPoint({2.6f, 1.7f, 4.4f});
      if (engine::GameObject* cam = engine::GameObject::Find(cameras[i]))
        cam->transform().SetPositionAndRotation(eye, engine::Quat::LookRotation(nose - eye, engine::Vec3::up));
    }
    Shot("crash-" + std::to_string(kmh) + "-close.png");
  }
}

}  // namespace
}  // namespace car_test
