// Physics step costs: N boxes in our world against the same boxes in a bare Bullet world, one step of
// a four-wheel car on our wheel colliders against Bullet's own btRaycastVehicle car, and a downward ray
// on a box floor of one box, of 26 tiles and of 1600 tiles (boxes longer than 100 m are tiled). Heap
// allocations per fixed step are counted by this program's own operator new (a fixed step of a world
// that is set up should make none). Ratios (ours / Bullet, tiles / one box) are printed after the runs.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "BulletPeer.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

// ---- counting allocator: every operator new of the program --------------------------------------
// (malloc and free underneath: GCC sees new and free meet once these are inlined, and warns wrongly.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    world.FixedStep(kDt);
    world.AfterFixedStep();
  }
  state.counters["allocs_per_step"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}

/// Bullet's btRaycastVehicle with the same body and four wheels, driving forward on a floor.
void BM_BulletRaycastVehicle(benchmark::State& state) { bench_peer::BulletRaycastVehicle(state); }

BENCHMARK(BM_OurCar)->Arg(1)->Arg(5)->Arg(13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

// ---- contacts delivered to scripts, step after step ---------------------------------------------

/// A script that reads its collisions (so that the world builds the records for it).
class Listener : public engine::Component {
 public:
  void OnCollisionStay(const engine::Collision& c) override { contacts += c.contactCount(); }
  int contacts = 0;
};

/// 25 crates on a floor, each with a script that reads its collisions and nudged every step so that none
/// sleeps: every step delivers a Stay with its contact points to each. Counts heap allocations per step
/// once they rest (the collision records and contact lists are pooled).
void BM_ContactsDelivered(benchmark::State& state) {
  engine::Runtime rt;
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->setSize({100, 1, 100});
  std::vector<engine::Rigidbody*> crates;
  std::vector<Listener*> listeners;
  for (int i = 0; i < 25; ++i) {
    auto* b = engine::GameObject::Create("Crate");
    b->transform().setPosition({2.f * static_cast<float>(i % 5), 0.5f, 2.f * static_cast<float>(i / 5)});
    b->AddComponent<engine::BoxCollider>();
    crates.push_back(b->AddComponent<engine::Rigidbody>());
    listeners.push_back(b->AddComponent<Listener>());
  }
  auto& world = engine::PhysicsWorld::Get();
  int s = 0;
  auto step = [&] {
    const float push = (s++ % 2) ? 1.f : -1.f;
    for (engine::Rigidbody* rb : crates) rb->AddForce({push, 0, 0});
    world.FixedStep(kDt);
    world.AfterFixedStep();
  };
  for (int i = 0; i < 100; ++i) step();
  const uint64_t before = g_allocations.load();
  for (auto _ : state) step();
  state.counters["allocs_per_step"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  int delivered = 0;
  for (Listener* l : listeners) delivered += l->contacts;
  if (delivered == 0) state.SkipWithError("no collision reached the scripts");
}
BENCHMARK(BM_ContactsDelivered)->Unit(benchmark::kMicrosecond);

// ---- a ray down onto a box floor -----------------------------------------------------------------

/// A floor 100 m wide and `length` m long (100 m: one box; longer: tiles of 100 m), rays cast down onto
/// it at points spread along its length.
void BM_RayOnFloor(benchmark::State& state) {
  const float length = static_cast<float>(state.range(0));
  const float width = static_cast<float>(state.range(1));
  engine::Runtime rt;
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->setSize({width, 1, length});
  engine::Physics::SyncTransforms();
  int i = 0, hits = 0;
  for (auto _ : state) {
    const float z = (static_cast<float>(i++ % 97) / 97.f - 0.5f) * (length - 2.f);
    hits += engine::Physics::Raycast({1.f, 1.f, z}, {0, -1, 0}, 2.f) ? 1 : 0;
  }
  if (hits != i) state.SkipWithError("a ray missed the floor");
  state.counters["tiles"] = std::ceil(length / 100.f) * std::ceil(width / 100.f);
}
BENCHMARK(BM_RayOnFloor)->Args({100, 100})->Args({2600, 100})->Args({4000, 4000})->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nRatios (ours / Bullet, same process; per step):\n");
  for (const char* n : {"10", "100", "500"}) {
    std::string label = std::string("step with ") + n + " boxes (50 steps)";
    r.PrintRatio(label.c_str(), std::string("BM_OurWorldBoxes/") + n, std::string("BM_BulletWorldBoxes/") + n);
  }
  for (const char* n : {"1", "5", "13"}) {
    std::string label = std::string("car step, ") + n + " sub-steps";
    r.PrintRatio(label.c_str(), std::string("BM_OurCar/") + n, "BM_BulletRaycastVehicle");
  }
  for (const char* n : {"1", "5", "13"})
    if (r.Has(std::string("BM_OurCar/") + n)) {
      const double allocs = r.Counter(std::string("BM_OurCar/") + n, "allocs_per_step");
      std::printf("  heap allocations per car step, %2s sub-steps: %.2f   target 0: %s\n", n, allocs, allocs == 0.0 ? "met" : "NOT met");
    }
  if (r.Has("BM_ContactsDelivered")) {
    const double allocs = r.Counter("BM_ContactsDelivered", "allocs_per_step");
    std::printf("  heap allocations per step, 25 crates delivering contacts: %.2f   target 0: %s\n", allocs,
                allocs == 0.0 ? "met" : "NOT met");
  }
  std::printf("\nA ray onto a tiled floor / onto one box:\n");
  r.PrintRatio("26 tiles / one box", "BM_RayOnFloor/2600/100", "BM_RayOnFloor/100/100", 1.2);
  r.PrintRatio("1600 tiles / one box", "BM_RayOnFloor/4000/4000", "BM_RayOnFloor/100/100", 1.2);
  benchmark::Shutdown();
  return 0;
}
