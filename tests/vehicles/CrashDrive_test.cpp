// The crash-test timelines (assets/drives/crash50.json, crash100.json) replayed through the player's
// input reader in the crash-test scene, as `crumple --scene CrashTest --drive FILE --report FILE` runs
// them: each car hits its obstacle near the timeline's speed, and the report's damage field lists what
// every car took and lost.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/DriveReport.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "vehicles/CarScene.h"

namespace car_test {
namespace {

class CrashDriveTest : public CarTest {
 protected:
  /// Replays the timeline to its end and returns the report.
  nlohmann::json Replay(const std::string& drive) {
    engine::Random::InitState(1);
    std::string error;
    engine::InputSystem* input =
        engine::InputSystem::Install(*runtime, std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", error, {false, false});
    EXPECT_NE(input, nullptr) << error;
    if (!input) return {};
    auto script = engine::InputScript::Load(std::string(CRUMPLE_SOURCE_ASSETS) + "/drives/" + drive, *input, error);
    EXPECT_TRUE(script) << error;
    if (!script) return {};
    engine::InputScript& s = engine::InputScript::Install(*runtime, std::move(script), *input);
    std::string path = ::testing::TempDir() + "/crash-report-" + std::to_string(::getpid()) + ".json";
    kit::DriveReport& report = kit::DriveReport::Install(*runtime, path);
    EXPECT_TRUE(runtime->LoadSceneNow("CrashTest", &error)) << error;
    for (int i = 0; i < 60 * 60 && !s.finished(); ++i) runtime->Frame(1.f / 60.f);
    EXPECT_TRUE(s.finished());
    EXPECT_TRUE(report.Write(runtime->StateHash(), "CrashTest", 1));
    std::ifstream in(path);
    return nlohmann::json::parse(in);
  }

  /// Speed (km/h) of the reported car just before its biggest drop of speed in one step.
  static float HitSpeed(const nlohmann::json& doc) {
    float best = 0.f, speed = 0.f, prev = 0.f;
    for (const auto& step : doc["steps"]) {
      float kmh = step["SpeedInHour"].get<float>();
      if (prev - kmh > best) {
        best = prev - kmh;
        speed = prev;
      }
      prev = kmh;
    }
    return speed;
  }
};

TEST_F(CrashDriveTest, FiftyLoosensEachCarsBumperAndTheReportSaysSo) {
  nlohmann::json doc = Replay("crash50.json");
  EXPECT_NEAR(HitSpeed(doc), 50.f, 4.f);
  const nlohmann::json& damage = doc["summary"]["damage"];
  ASSERT_EQ(damage.size(), 3u);
  for (const char* car : {"CarWall", "CarPole", "CarRamp"}) {
    SCOPED_TRACE(car);
    const nlohmann::json& d = damage[car];
    EXPECT_GE(d["collisions"].get<int>(), 1);
    EXPECT_TRUE(d["lost"].empty());
    EXPECT_EQ(d["parts"]["Bumper_F"]["state"], "loose");
    EXPECT_NEAR(d["massLost"].get<float>(), 6.f, 0.01f) << "the bumper's own mass";
    EXPECT_EQ(d["parts"]["Door_FL"]["state"], "attached");
    EXPECT_EQ(d["parts"]["Wheel_RL"]["damage"].get<float>(), 0.f);
  }
}

TEST_F(CrashDriveTest, AHundredTearsPartsOffEveryCar) {
  nlohmann::json doc = Replay("crash100.json");
  EXPECT_NEAR(HitSpeed(doc), 100.f, 5.f);
  for (const char* car : {"CarWall", "CarPole", "CarRamp"}) {
    SCOPED_TRACE(car);
    const nlohmann::json& d = doc["summary"]["damage"][car];
    EXPECT_FALSE(d["lost"].empty());
    for (const auto& name : d["lost"]) EXPECT_EQ(d["parts"][name.get<std::string>()]["state"], "lost");
    EXPECT_GT(d["parts"]["Engine"]["damage"].get<float>(), 0.f);
    EXPECT_GT(d["parts"]["Wheel_FL"]["damage"].get<float>(), 0.f) << "the front wheels took some";
  }
}

}  // namespace
}  // namespace car_test
