// Physics step costs: N boxes in our world against the same boxes in a bare Bullet world, and one
// step of a four-wheel car on our wheel colliders against Bullet's own btRaycastVehicle car.
// Ratios (ours / Bullet) are printed after the runs.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BulletPeer.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace {

using bench_peer::BareWorld;
using bench_peer::kDt;
constexpr int kStepsPerIteration = 50;

engine::Vector3 PilePosition(int i) {
  // A loose pile: rows of boxes with gaps, several layers high, so they fall and settle on each other.
  int perLayer = 100;
  int layer = i / perLayer, k = i % perLayer;
  return {1.3f * static_cast<float>(k % 10) - 6.f + 0.2f * static_cast<float>(layer % 2), 0.6f + 1.2f * static_cast<float>(layer),
          1.3f * static_cast<float>(k / 10) - 6.f};
}

// ---- N boxes ------------------------------------------------------------------------------------

void BM_OurWorldBoxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto rt = std::make_unique<engine::Runtime>();
    auto* floor = engine::GameObject::Create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->setSize({200, 1, 200});
    for (int i = 0; i < n; ++i) {
      auto* b = engine::GameObject::Create("Box");
      b->transform().setPosition(PilePosition(i));
      b->AddComponent<engine::BoxCollider>();
      b->AddComponent<engine::Rigidbody>();
    }
    auto& world = engine::PhysicsWorld::Get();
    state.ResumeTiming();
    for (int s = 0; s < kStepsPerIteration; ++s) {
      world.FixedStep(kDt);
      world.AfterFixedStep();
    }
    state.PauseTiming();
    rt.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

void BM_BulletWorldBoxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<BareWorld>();
    w->shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)));
    w->Add(w->shapes.back().get(), 0, btVector3(0, -0.5f, 0));
    w->shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    for (int i = 0; i < n; ++i) {
      engine::Vector3 p = PilePosition(i);
      w->Add(w->shapes.back().get(), 1.f, btVector3(p.x, p.y, p.z));
    }
    state.ResumeTiming();
    for (int s = 0; s < kStepsPerIteration; ++s) w->world.stepSimulation(kDt, 0, kDt);
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

BENCHMARK(BM_OurWorldBoxes)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletWorldBoxes)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// ---- a four-wheel car ----------------------------------------------------------------------------

const engine::Vector3 kMounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

/// Our car: a 1000 kg box with four default wheels driving forward on a floor; `substeps` per step.
void BM_OurCar(benchmark::State& state) {
  const int substeps = static_cast<int>(state.range(0));
  engine::Runtime rt;
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->setSize({4000, 1, 4000});
  auto* car = engine::GameObject::Create("Car");
  car->transform().setPosition({0, 0.35f, -1900});
  auto* box = car->AddComponent<engine::BoxCollider>();
  box->setSize({1.6f, 0.6f, 4.f});
  box->setCenter({0, 0.6f, 0});
  car->AddComponent<engine::Rigidbody>()->setMass(1000.f);
  std::vector<engine::WheelCollider*> wheels;
  for (const auto& m : kMounts) {
    auto* w = engine::GameObject::Create("Wheel");
    w->transform().SetParent(&car->transform(), false);
    w->transform().setLocalPosition(m);
    auto* wc = w->AddComponent<engine::WheelCollider>();
    wc->ConfigureVehicleSubsteps(1000.f, substeps, substeps);
    wc->motorTorque = 150.f;
    wheels.push_back(wc);
  }
  auto& world = engine::PhysicsWorld::Get();
  for (int i = 0; i < 50; ++i) world.FixedStep(kDt);
  for (auto _ : state) {
    world.FixedStep(kDt);
    world.AfterFixedStep();
  }
  state.SetItemsProcessed(state.iterations());
}

/// Bullet's btRaycastVehicle with the same body and four wheels, driving forward on a floor.
void BM_BulletRaycastVehicle(benchmark::State& state) { bench_peer::BulletRaycastVehicle(state); }

BENCHMARK(BM_OurCar)->Arg(1)->Arg(5)->Arg(13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

// ---- ratios ----------------------------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Plain runs, or the medians when repetitions are asked for.
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && r.repetitions <= 1)
        perIteration[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
            r.real_accumulated_time / static_cast<double>(r.iterations);
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        perIteration[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
            r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perIteration;  // seconds
};

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.perIteration;
  std::printf("\nRatios (ours / Bullet, same process):\n");
  for (const char* n : {"10", "100", "500"}) {
    std::string ours = std::string("BM_OurWorldBoxes/") + n, bare = std::string("BM_BulletWorldBoxes/") + n;
    if (t.count(ours) && t.count(bare))
      std::printf("  step with %4s boxes: %.3f ms vs %.3f ms per step, ratio %.2f\n", n, t[ours] * 1e3 / kStepsPerIteration,
                  t[bare] * 1e3 / kStepsPerIteration, t[ours] / t[bare]);
  }
  const std::string peer = "BM_BulletRaycastVehicle";
  for (const char* n : {"1", "5", "13"}) {
    std::string ours = std::string("BM_OurCar/") + n;
    if (t.count(ours) && t.count(peer))
      std::printf("  car step, %2s sub-steps: %.1f us vs btRaycastVehicle %.1f us, ratio %.2f\n", n, t[ours] * 1e6, t[peer] * 1e6,
                  t[ours] / t[peer]);
  }
  benchmark::Shutdown();
  return 0;
}
