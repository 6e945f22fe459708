#pragma once
// Headless rendering for tests: one offscreen window (SDL offscreen driver, EGL) for the whole
// program, and per test a runtime with a render system drawing into a small target without
// anti-aliasing, so pixels can be compared exactly. Scenes are built from JSON text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/platform/Window.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "support/Fixture.h"

namespace crumple_test {

struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

class RenderTest : public RuntimeTest {
 protected:
  static constexpr int W = 160, H = 120;

  static engine::Window* SharedWindow() {
    static std::unique_ptr<engine::Window> window = [] {
      engine::WindowOptions o;
      o.width = W;
      o.height = H;
      o.headless = true;
      o.vsync = false;
      std::string error;
      auto w = engine::Window::Open(o, error);
      if (!w) ADD_FAILURE() << "no offscreen GL context: " << error;
      return w;
    }();
    return window.get();
  }

  void SetUp() override {
    RuntimeTest::SetUp();
    engine::QualitySettings::SetQualityLevel(2);
    ASSERT_NE(SharedWindow(), nullptr);
    engine::RenderOptions options;
    options.msaaSamples = 1;
    renderer = &engine::RenderSystem::Install(*runtime, options);
    std::string error;
    ASSERT_TRUE(renderer->CreateDevice(W, H, error)) << error;
  }
  void TearDown() override {
    engine::QualitySettings::SetQualityLevel(2);
    RuntimeTest::TearDown();
  }

  /// Builds the objects of a scene file's text into the active scene and returns the roots.
  std::vector<engine::GameObject*> Build(const std::string& text) {
    auto json = engine::Json::parse(text);
    auto roots = assets->BuildObjects(json, "test scene", runtime->activeScene());
    std::vector<engine::GameObject*> out;
    for (auto& r : roots) out.push_back(engine::TreeBuilder::Attach(std::move(r), nullptr, runtime->activeScene()));
    return out;
  }

  /// Renders one frame (a fixed step long) and reads it back.
  void Frame() {
    Step();
    ASSERT_TRUE(renderer->ReadPixels(pixels));
  }
  /// Pixel from the top-left corner.
  Rgb At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  /// Pixel at a screen point (origin bottom-left, as cameras report it).
  Rgb AtScreen(const engine::Vector3& s) const {
    int x = std::clamp(static_cast<int>(s.x), 0, W - 1), y = std::clamp(H - 1 - static_cast<int>(s.y), 0, H - 1);
    return At(x, y);
  }
  int CountBrighterThan(int sum) const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += At(x, y).sum() > sum;
    return n;
  }

  engine::RenderSystem* renderer = nullptr;
  std::vector<uint8_t> pixels;
};

}  // namespace crumple_test
