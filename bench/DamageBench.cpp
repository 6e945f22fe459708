// One processed collision (two contacts, head-on into a wall) on a 20,200-vertex car body with its
// 546-vertex collision mesh in two hull halves, as the deformation controller does it: the dent,
// normals round the moved vertices, bounds, writing the moved vertices into the mesh (upload
// preparation) and the rebuild of the dented hulls; each stage and the whole, at 100 km/h (the
// worst case: a third of the body moves) and, for the whole, at 50 km/h.
//
// The baseline does what a plain implementation of the same algorithm does: it visits every vertex
// for each contact and evaluates the distance curve and the Perlin noise there, recomputes all normals
// and the bounds over all vertices, copies every vertex, and rebuilds a triangle-mesh (BVH) collision
// shape of the visible body. Ratios (ours / baseline, same process), the cost of a normal per moved
// vertex against one of a full recomputation, and the 150 us target are printed after the runs; each
// figure is the median of the repetitions.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "damage/VehicleDamageController.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

namespace {

using engine::Vector3;

/// A car-sized ellipsoid (1.8 × 1.4 × 4 m, bottom 0.05 m above the road) of a unit sphere mesh.
std::shared_ptr<engine::Mesh> CarShape(int segments, int rings, float grow = 0.f) {
  auto m = engine::Primitives::Sphere(1.f, segments, rings);
  for (Vector3& v : m->EditVertices()) v = Vector3(v.x * (0.9f + grow), 0.75f + v.y * (0.7f + grow), v.z * (2.f + grow));
  m->MarkChanged();
  m->RecalculateNormals();
  return m;
}

/// Head-on into a wall at `kmh`, two contacts either side of the nose.
engine::Collision WallHit(float kmh) {
  engine::Collision hit;
  hit.relativeVelocity = {0, 0, -kmh / 3.6f};
  hit.contacts.push_back({{-0.3f, 0.75f, 2.f}, {0, 0, -1}});
  hit.contacts.push_back({{0.3f, 0.8f, 2.f}, {0, 0, -1}});
  return hit;
}

/// The scene of one car: body, two hull halves on its rigid body, the controller tuned as the hatchback.
struct Car {
  std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
  engine::GameObject* root = nullptr;
  kit::VehicleDamageController* ctl = nullptr;
  engine::MeshCollider* bvh = nullptr;  // the baseline's triangle-mesh shape of the visible body
  std::vector<kit::DamageMeshData> undamaged;  // the records as the controller made them at start
  std::vector<std::vector<Vector3>> restVerts, restNormals;

  Car() {
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    root = engine::GameObject::Create("Car");
    auto* rb = root->AddComponent<engine::Rigidbody>();
    rb->setMass(1100.f);
    rb->setUseGravity(false);
    ctl = root->AddComponent<kit::VehicleDamageController>();
    ctl->DamageDistanceCurve = engine::AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}});
    ctl->DeformMultiplier = 1.8f;
    ctl->NoiseSize = 3;
    ctl->MinTimeBetweenCollisions = 0.f;
    auto* body = engine::GameObject::Create("Body");
    body->transform().SetParent(&root->transform(), false);
    body->AddComponent<engine::MeshFilter>()->sharedMesh = CarShape(199, 100);  // 200 × 101 = 20,200 vertices
    auto collision = CarShape(25, 20, 0.02f);                                     // 26 × 21 = 546 vertices
    for (int side : {-1, 1}) {
      std::vector<Vector3> half;
      for (const Vector3& v : collision->vertices())
        if (v.x * static_cast<float>(side) >= -0.002f) half.push_back(v);
      auto m = std::make_shared<engine::Mesh>();
      m->SetVertices(std::move(half));
      auto* node = engine::GameObject::Create(side < 0 ? "Hull_L" : "Hull_R");
      node->transform().SetParent(&body->transform(), false);
      auto* mc = node->AddComponent<engine::MeshCollider>();
      mc->setConvex(true);
      mc->setSharedMesh(m);
    }
    engine::Physics::SyncTransforms();
    ctl->Start();
    undamaged = ctl->DamageableMeshes;
    for (const auto& r : ctl->DamageableMeshes) {
      restVerts.push_back(r.WorkingMesh->vertices());
      restNormals.push_back(r.WorkingMesh->normals());
    }
    // A static copy of the visible body as a triangle mesh, far away: the baseline's collision shape.
    auto* far = engine::GameObject::Create("BodyAsTriangles");
    far->transform().setPosition({0, 0, 500});
    bvh = far->AddComponent<engine::MeshCollider>();
    bvh->setSharedMesh(ctl->DamageableMeshes[0].WorkingMesh);
    engine::Physics::SyncTransforms();
  }

  /// Back to the undamaged shape (outside the timed part).
  void Restore() {
    for (size_t i = 0; i < ctl->DamageableMeshes.size(); ++i) {
      auto& r = ctl->DamageableMeshes[i];
      r = undamaged[i];
      engine::Mesh& m = *r.WorkingMesh;
      m.EditVertices() = restVerts[i];
      m.EditNormals() = restNormals[i];
      m.MarkChanged();
      m.RecalculateBounds();
      r.FacesVersion = r.SyncedVersion = m.version();
    }
  }
  kit::DamageMeshData& Body() { return ctl->DamageableMeshes[0]; }
  /// Body vertices that differ from the undented body.
  size_t MovedVertices() const {
    const auto& v = ctl->DamageableMeshes[0].Verts;
    size_t n = 0;
    for (size_t i = 0; i < v.size(); ++i) n += v[i] != restVerts[0][i] ? 1 : 0;
    return n;
  }

  void Dent(const engine::Collision& hit) {
    for (const auto& c : hit.contacts) ctl->SetDamage({c.point, hit.relativeVelocity, c.normal, 1.f});
  }
  void WriteVertices() {
    for (auto& r : ctl->DamageableMeshes)
      if (r.Damaged) r.WriteVertices();
  }
  void UpdateNormals() {
    for (auto& r : ctl->DamageableMeshes)
      if (r.Damaged) r.UpdateNormals();
  }
  void UpdateBounds() {
    for (auto& r : ctl->DamageableMeshes)
      if (r.Damaged) r.UpdateBounds();
  }
  void RebuildHulls() {
    for (auto& r : ctl->DamageableMeshes)
      if (r.Damaged && r.ColliderRef) {
        r.ColliderRef->setSharedMesh(nullptr);
        r.ColliderRef->setSharedMesh(r.WorkingMesh);
      }
    engine::Physics::SyncTransforms();  // the world rebuilds the changed shapes here
  }

  /// The dent as plainly written: every vertex of every mesh visited for each contact, the curve and
  /// the noise evaluated at each vertex that moves. Same result as the controller's (its noise is
  /// sampled once per vertex, undented; on an undented body that is the same value).
  void PlainDent(const engine::Collision& hit) {
    const Vector3 center = ctl->CenterPoint();
    for (const auto& c : hit.contacts) {
      const Vector3 F = hit.relativeVelocity;
      const float len = glm::length(F);
      const Vector3 dir = F / len;
      const float k = 0.3f * glm::clamp(glm::dot(dir, c.normal), 0.f, 1.f) * (glm::dot(dir, glm::normalize(center - c.point)) + 1.f);
      const float R = ctl->MaxDeformRadiusInMaxMag * len / ctl->MaxCollisionMagnitude, R2 = R * R;
      const float s = k * 0.01f;
      for (auto& r : ctl->DamageableMeshes) {
        const Vector3 p = r.MeshNode->InverseTransformPoint(c.point);
        const Vector3 f = r.MeshNode->InverseTransformDirection(F);
        for (size_t i = 0; i < r.Verts.size(); ++i) {
          Vector3& v = r.Verts[i];
          const float d2 = glm::dot(v - p, v - p);
          if (d2 >= R2) continue;
          const float w = ctl->DeformMultiplier * ctl->DamageDistanceCurve.Evaluate(d2 / R2);
          const float noise = kit::VehicleDamageController::PerlinNoise(v.x * static_cast<float>(ctl->NoiseSize),
                                                                       v.y * static_cast<float>(ctl->NoiseSize)) + 0.5f;
          v += f * s * w * noise;
          if (r.ClampToRestBounds) v = glm::clamp(v, r.RestBounds.min(), r.RestBounds.max());
          r.Damaged = true;
        }
      }
    }
  }
  void PlainUpload() {
    engine::Mesh& m = *Body().WorkingMesh;
    m.SetVertices(Body().Verts);
    m.RecalculateNormals();
    m.RecalculateBounds();
    bvh->setSharedMesh(nullptr);
    bvh->setSharedMesh(Body().WorkingMesh);
    engine::Physics::SyncTransforms();
  }
};

Car& TheCar() {
  static Car car;
  return car;
}

const engine::Collision kHit100 = WallHit(100.f), kHit50 = WallHit(50.f);

// ---- ours, stage by stage ----------------------------------------------------------------------

void BM_Dent(benchmark::State& state) {
  Car& c = TheCar();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    state.ResumeTiming();
    c.Dent(kHit100);
  }
  state.counters["moved"] = static_cast<double>(c.Body().Moved.size());
}

void BM_Normals(benchmark::State& state) {
  Car& c = TheCar();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    c.Dent(kHit100);
    c.WriteVertices();
    state.ResumeTiming();
    c.UpdateNormals();
  }
  state.counters["moved"] = static_cast<double>(c.MovedVertices());
}

void BM_Bounds(benchmark::State& state) {
  Car& c = TheCar();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    c.Dent(kHit100);
    c.WriteVertices();
    c.UpdateNormals();
    state.ResumeTiming();
    c.UpdateBounds();
  }
}

void BM_UploadPreparation(benchmark::State& state) {
  Car& c = TheCar();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    c.Dent(kHit100);
    state.ResumeTiming();
    c.WriteVertices();
  }
}

void BM_ColliderRebuild(benchmark::State& state) {
  Car& c = TheCar();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    c.Dent(kHit100);
    c.WriteVertices();
    state.ResumeTiming();
    c.RebuildHulls();
  }
}

/// The whole of it as the game runs it: the collision through the controller, then the shape rebuild
/// the world does before its next step.
void BM_Total(benchmark::State& state) {
  Car& c = TheCar();
  const engine::Collision& hit = state.range(0) == 50 ? kHit50 : kHit100;
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    state.ResumeTiming();
    c.ctl->OnCollision(hit, false);
    engine::Physics::SyncTransforms();
  }
  state.counters["moved"] = static_cast<double>(c.MovedVertices());  // the upload has emptied Moved
}

// ---- the baseline --------------------------------------------------------------------------------

void BM_BaselineDent(benchmark::State& state) {
  Car& c = TheCar();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    state.ResumeTiming();
    c.PlainDent(kHit100);
  }
}

void BM_BaselineNormals(benchmark::State& state) {
  Car& c = TheCar();
  c.Restore();
  c.Dent(kHit100);
  c.WriteVertices();
  for (auto _ : state) c.Body().WorkingMesh->RecalculateNormals();
  state.counters["vertices"] = static_cast<double>(c.Body().Verts.size());
}

void BM_BaselineBounds(benchmark::State& state) {
  Car& c = TheCar();
  c.Restore();
  c.Dent(kHit100);
  c.WriteVertices();
  for (auto _ : state) c.Body().WorkingMesh->RecalculateBounds();
}

void BM_BaselineUploadPreparation(benchmark::State& state) {
  Car& c = TheCar();
  c.Restore();
  c.Dent(kHit100);
  for (auto _ : state) c.Body().WorkingMesh->SetVertices(c.Body().Verts);
}

void BM_BaselineColliderRebuild(benchmark::State& state) {
  Car& c = TheCar();
  c.Restore();
  c.Dent(kHit100);
  c.WriteVertices();
  for (auto _ : state) {
    c.bvh->setSharedMesh(nullptr);
    c.bvh->setSharedMesh(c.Body().WorkingMesh);
    engine::Physics::SyncTransforms();
  }
}

void BM_BaselineTotal(benchmark::State& state) {
  Car& c = TheCar();
  const engine::Collision& hit = state.range(0) == 50 ? kHit50 : kHit100;
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    state.ResumeTiming();
    c.PlainDent(hit);
    c.PlainUpload();
  }
}

// Fixed iteration counts: each iteration of the staged runs restores the body outside the timing,
// which costs more than the timed part; five repetitions give a median that a busy machine moves less.
constexpr int kIterations = 200, kSlowIterations = 10, kRepetitions = 5;
#define DAMAGE_BENCH(fn, iterations) \
  BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->Iterations(iterations)->Repetitions(kRepetitions)->ReportAggregatesOnly(true)
DAMAGE_BENCH(BM_Dent, kIterations);
DAMAGE_BENCH(BM_Normals, kIterations);
DAMAGE_BENCH(BM_Bounds, kIterations);
DAMAGE_BENCH(BM_UploadPreparation, kIterations);
DAMAGE_BENCH(BM_ColliderRebuild, kIterations);
DAMAGE_BENCH(BM_Total, kIterations)->Arg(100)->Arg(50);
DAMAGE_BENCH(BM_BaselineDent, kIterations);
DAMAGE_BENCH(BM_BaselineNormals, kIterations);
DAMAGE_BENCH(BM_BaselineBounds, kIterations);
DAMAGE_BENCH(BM_BaselineUploadPreparation, kIterations);
DAMAGE_BENCH(BM_BaselineColliderRebuild, kSlowIterations);
DAMAGE_BENCH(BM_BaselineTotal, kSlowIterations)->Arg(100)->Arg(50);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nOne collision, two contacts, 20k-vertex body and 546-vertex collision mesh (medians), ours / baseline:\n");
  r.PrintRatio("dent", "BM_Dent", "BM_BaselineDent");
  r.PrintRatio("normals", "BM_Normals", "BM_BaselineNormals");
  r.PrintRatio("bounds", "BM_Bounds", "BM_BaselineBounds");
  r.PrintRatio("upload preparation", "BM_UploadPreparation", "BM_BaselineUploadPreparation");
  r.PrintRatio("collider rebuild", "BM_ColliderRebuild", "BM_BaselineColliderRebuild");
  r.PrintRatio("total, 100 km/h", "BM_Total/100", "BM_BaselineTotal/100");
  r.PrintRatio("total, 50 km/h", "BM_Total/50", "BM_BaselineTotal/50");
  const double moved = r.Counter("BM_Normals", "moved"), all = r.Counter("BM_BaselineNormals", "vertices");
  if (moved > 0 && all > 0 && r.Has("BM_Normals") && r.Has("BM_BaselineNormals"))
    bench::RatioReporter::PrintValues("normal per moved vertex / per vertex of all", r.Seconds("BM_Normals") * 1e9 / moved,
                                      r.Seconds("BM_BaselineNormals") * 1e9 / all, "ns", 1.0);
  if (r.Has("BM_Total/100")) {
    std::printf("  %.0f of %.0f body vertices move at 100 km/h\n", r.Counter("BM_Total/100", "moved"), all);
    bench::RatioReporter::PrintValue("total at 100 km/h", r.Seconds("BM_Total/100") * 1e6, "us", 150.0);
  }
  benchmark::Shutdown();
  return 0;
}
