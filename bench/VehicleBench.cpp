// The cost of one fixed step of each car (its controller, four wheels with their sub-steps, the physics
// step) driving on a floor, against Bullet's own btRaycastVehicle car in the same process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "BulletPeer.h"
#include "control/ICarControl.h"
#include "core/KitTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "vehicles/CarController.h"

namespace {

class Throttle : public engine::Component, public kit::ICarControl {
 public:
  float Acceleration() const override { return 0.6f; }
  float BrakeReverse() const override { return 0.f; }
  float Horizontal() const override { return 0.f; }
  float Pitch() const override { return 0.f; }
  bool HandBrake() const override { return false; }
  bool Boost() const override { return false; }
};

const char* const kCars[] = {"cars/hatchback", "cars/coupe", "cars/pickup", "cars/muscle"};

void BM_CarStep(benchmark::State& state) {
  const char* path = kCars[state.range(0)];
  engine::Runtime rt;
  engine::Assets& assets = engine::Assets::Install(rt, CRUMPLE_SOURCE_ASSETS);
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->setSize({200, 1, 20000});
  std::string error;
  engine::GameObject* tmpl = assets.Template(path, error);
  if (!tmpl) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::GameObject* car = engine::Instantiate(*tmpl, engine::Vector3(0, 0.05f, -9000), engine::Quat::identity);
  auto* driver = car->AddComponent<Throttle>();
  car->GetComponent<kit::CarController>()->SetCarControl(engine::Ref<kit::ICarControl>::FromParts(driver, driver));
  for (int i = 0; i < 100; ++i) rt.Frame(bench_peer::kDt);  // rolling, in gear
  for (auto _ : state) rt.Frame(bench_peer::kDt);           // one fixed step per frame
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarStep)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_BulletRaycastVehicle(benchmark::State& state) { bench_peer::BulletRaycastVehicle(state); }
BENCHMARK(BM_BulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        perStep[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
            r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perStep;  // seconds
};

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  kit::RegisterKitTypes();
  std::string error;
  if (!engine::ProjectSettings::Get().Load(std::string(CRUMPLE_SOURCE_ASSETS) + "/project.json", error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.perStep;
  const double peer = t.count("BM_BulletRaycastVehicle") ? t["BM_BulletRaycastVehicle"] : 0.0;
  std::printf("\nOne fixed step of each car, ours / btRaycastVehicle (same process):\n");
  for (int i = 0; i < 4; ++i) {
    std::string key = "BM_CarStep/" + std::to_string(i);
    if (t.count(key) && peer > 0.0)
      std::printf("  %-15s %7.1f us vs %5.1f us, ratio %.1f\n", kCars[i], t[key] * 1e6, peer * 1e6, t[key] / peer);
  }
  benchmark::Shutdown();
  return 0;
}
