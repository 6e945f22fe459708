// The cost of one fixed step of each car (its controller, four wheels with their sub-steps, the physics
// step, its effects and damage bookkeeping) driving on a floor, against Bullet's own btRaycastVehicle
// car in the same process; on a floor that is one box, on a road of 26 tiles and on the 400-tile floor
// (a box longer than 100 m is built from 100 m tiles). Then a hundred cars at once on one box and on a
// 4000-tile floor, as game time per second of wall time; and what spawning a car costs, in time (the
// 2nd to 11th car against the 91st to 100th) and in heap memory per undented car at 100 cars.
//
// A car that reaches the far end of its floor is moved back to the near end outside the timing, so
// that a one-box floor of 100 m serves a run of any length.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "Callgrind.h"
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

/// Floors (x by z, metres; the tiles are 100 m squares).
struct Floor {
  const char* name;
  float width, length;
};
const Floor kFloors[] = {{"one box", 100.f, 100.f}, {"26-tile road", 20.f, 2600.f}, {"400-tile floor", 200.f, 20000.f},
                         {"4000-tile floor", 2000.f, 20000.f}};

struct Scene {
  engine::Runtime rt;
  std::vector<engine::GameObject*> cars;
  float length = 0.f;
  std::string error;

  explicit Scene(const Floor& floor) : length(floor.length) {
    engine::Assets::Install(rt, CRUMPLE_SOURCE_ASSETS);
    auto* go = engine::GameObject::Create("Floor");
    go->transform().setPosition({0, -0.5f, 0});
    go->AddComponent<engine::BoxCollider>()->setSize({floor.width, 1, floor.length});
  }
  engine::GameObject* Spawn(const char* path, const engine::Vector3& at) {
    engine::GameObject* tmpl = engine::Assets::Get().Template(path, error);
    if (!tmpl) return nullptr;
    engine::GameObject* car = engine::Instantiate(*tmpl, at, engine::Quat::identity);
    auto* driver = car->AddComponent<Throttle>();
    car->GetComponent<kit::CarController>()->SetCarControl(engine::Ref<kit::ICarControl>::FromParts(driver, driver));
    cars.push_back(car);
    return car;
  }
  /// Cars past the far end go back to the near end (keeping their motion).
  void KeepOnFloor() {
    const float end = 0.5f * length - 10.f;
    for (engine::GameObject* car : cars) {
      engine::Vector3 p = car->transform().position();
      if (p.z > end) car->transform().setPosition({p.x, p.y, p.z - 2.f * end + 10.f});
    }
  }
  bool NeedsMove() const {
    const float end = 0.5f * length - 10.f;
    for (engine::GameObject* car : cars)
      if (car->transform().position().z > end) return true;
    return false;
  }
  /// One frame of one fixed step, with the floor kept under the cars outside the timing.
  void Step(benchmark::State& state) {
    rt.Frame(bench_peer::kDt);
    if (NeedsMove()) {
      state.PauseTiming();
      KeepOnFloor();
      state.ResumeTiming();
    }
  }
};

void BM_CarStep(benchmark::State& state) {
  const char* path = kCars[state.range(0)];
  const Floor& floor = kFloors[state.range(1)];
  Scene s(floor);
  if (!s.Spawn(path, {0, 0.05f, 20.f - 0.5f * floor.length})) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (int i = 0; i < 100; ++i) s.rt.Frame(bench_peer::kDt);  // rolling, in gear
  s.KeepOnFloor();
  bench::TimedLoop timed;
  for (auto _ : state) {  // one fixed step per frame
    s.Step(state);
    bench::TimedLoop::Count();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CarStep)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_BulletRaycastVehicle(benchmark::State& state) { bench_peer::BulletRaycastVehicle(state); }
BENCHMARK(BM_BulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

/// A hundred cars of the four kinds in a 10 × 10 grid, 8 m apart, driving forward together.
void BM_HundredCars(benchmark::State& state) {
  const Floor& floor = kFloors[state.range(0)];
  Scene s(floor);
  for (int i = 0; i < 100; ++i)
    if (!s.Spawn(kCars[i % 4], {8.f * static_cast<float>(i % 10) - 36.f, 0.05f, 8.f * static_cast<float>(i / 10) - 0.5f * floor.length + 10.f})) {
      state.SkipWithError(s.error.c_str());
      return;
    }
  for (int i = 0; i < 50; ++i) s.rt.Frame(bench_peer::kDt);
  s.KeepOnFloor();
  {
    bench::TimedLoop timed;
    for (auto _ : state) {
      s.Step(state);
      bench::TimedLoop::Count();
    }
  }
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * bench_peer::kDt, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HundredCars)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

size_t HeapInUse() { return mallinfo2().uordblks; }
size_t ResidentBytes() {
  std::ifstream f("/proc/self/statm");
  size_t pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * 4096;
}

/// Spawns 100 hatchbacks one at a time (Instantiate, then the starts), timing each and measuring the
/// heap after the first and after the last. One iteration: the measurement is the counters.
void BM_Spawn(benchmark::State& state) {
  for (auto _ : state) {
    Scene s(kFloors[3]);
    std::vector<double> us;
    size_t heap1 = 0, rss1 = 0;
    for (int i = 0; i < 100; ++i) {
      auto t0 = std::chrono::steady_clock::now();
      if (!s.Spawn(kCars[0], {8.f * static_cast<float>(i % 10), 0.05f, 8.f * static_cast<float>(i / 10)})) {
        state.SkipWithError(s.error.c_str());
        return;
      }
      s.rt.RunPendingStarts();
      us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      if (i == 0) {
        malloc_trim(0);
        heap1 = HeapInUse();
        rss1 = ResidentBytes();
      }
    }
    malloc_trim(0);
    const size_t heap100 = HeapInUse(), rss100 = ResidentBytes();
    auto median = [](std::vector<double> v) {
      std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    state.counters["spawn_us_2_11"] = median({us.begin() + 1, us.begin() + 11});
    state.counters["spawn_us_91_100"] = median({us.begin() + 90, us.end()});
    state.counters["heap_MB_per_car"] = static_cast<double>(heap100 - heap1) / 99.0 / (1024.0 * 1024.0);
    state.counters["rss_MB_per_car"] = static_cast<double>(rss100 > rss1 ? rss100 - rss1 : 0) / 99.0 / (1024.0 * 1024.0);
  }
}
BENCHMARK(BM_Spawn)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nOne fixed step of each car, ours / btRaycastVehicle on one box (same process):\n");
  for (int f = 0; f < 3; ++f)
    for (int i = 0; i < 4; ++i) {
      std::string label = std::string(kCars[i] + 5) + ", " + kFloors[f].name;
      r.PrintRatio(label.c_str(), "BM_CarStep/" + std::to_string(i) + "/" + std::to_string(f), "BM_BulletRaycastVehicle", 1.5);
    }
  std::printf("\nA wheel on tiles against one box (the same car, hatchback):\n");
  r.PrintRatio("26-tile road / one box", "BM_CarStep/0/1", "BM_CarStep/0/0", 1.1);
  r.PrintRatio("400-tile floor / one box", "BM_CarStep/0/2", "BM_CarStep/0/0", 1.1);
  if (r.Has("BM_HundredCars/0") && r.Has("BM_HundredCars/3")) {
    std::printf("\nA hundred cars:\n");
    bench::RatioReporter::PrintValue("one box, x real time", r.Counter("BM_HundredCars/0", "x_realtime"), "x");
    bench::RatioReporter::PrintValue("4000-tile floor, x real time", r.Counter("BM_HundredCars/3", "x_realtime"), "x");
    r.PrintRatio("4000-tile floor / one box", "BM_HundredCars/3", "BM_HundredCars/0", 1.1);
  }
  if (r.Has("BM_Spawn")) {
    std::printf("\nSpawning hatchbacks:\n");
    bench::RatioReporter::PrintValues("spawn, cars 91-100 / cars 2-11", r.Counter("BM_Spawn", "spawn_us_91_100"),
                                      r.Counter("BM_Spawn", "spawn_us_2_11"), "us", 1.2);
    bench::RatioReporter::PrintValue("heap per undented car at 100 cars", r.Counter("BM_Spawn", "heap_MB_per_car"), "MB", 1.5);
    bench::RatioReporter::PrintValue("resident memory per car at 100 cars", r.Counter("BM_Spawn", "rss_MB_per_car"), "MB");
  }
  benchmark::Shutdown();
  return 0;
}
