#pragma once
// A runtime on a fixed clock for scene-level tests: its own Runtime, an asset store rooted at a test
// data folder, and helpers to step frames. Never real time.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace crumple_test {

inline std::string TestData(const std::string& sub = {}) {
  std::string root = CRUMPLE_TEST_DATA;
  return sub.empty() ? root : root + "/" + sub;
}

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, AssetRoot());
  }
  void TearDown() override { runtime.reset(); }
  virtual std::string AssetRoot() const { return TestData(); }

  /// One frame of `dt` seconds (default: exactly one fixed step).
  void Step(float dt = 0.02f) { runtime->Frame(dt); }
  void Steps(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) runtime->Frame(dt);
  }

public:
  std::unique_ptr<engine::Runtime> runtime;
  engine::Assets* assets = nullptr;
};

}  // namespace crumple_test
