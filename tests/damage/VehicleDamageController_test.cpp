// The deformation controller fed with hand-made collisions: which hits count, how hard and how far
// they reach, what moves and by how much, damage gathered once per collision, and what gets uploaded
// and rebuilt afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "damage/VehicleDamageController.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Primitives.h"
#include "engine/time/Time.h"
#include "support/Fixture.h"

namespace {

using engine::Vector3;
using kit::VehicleDamageController;

/// A flat curve: every distance inside the radius weighs 1.
engine::AnimationCurve Flat() { return engine::AnimationCurve({{0, 1, 0, 0}, {1, 1, 0, 0}}); }

class DeformTest : public crumple_test::RuntimeTest {
 protected:
  /// A car root (1000 kg, no gravity) with a controller and, below it, a panel of loose vertices:
  /// `verts` in the panel's frame, the panel node at the car's origin.
  void Build(std::vector<Vector3> verts, bool useNoise = false) {
    car = engine::GameObject::Create("Car");
    car->SetActive(false);
    body = car->AddComponent<engine::Rigidbody>();
    body->setMass(1000.f);
    body->setUseGravity(false);
    body->setIsKinematic(true);  // stays where it is; only the hand-made collisions touch it
    ctl = car->AddComponent<VehicleDamageController>();
    ctl->DamageDistanceCurve = Flat();
    ctl->UseNoise = useNoise;
    panel = engine::GameObject::Create("Panel");
    panel->transform().SetParent(&car->transform(), false);
    auto* mf = panel->AddComponent<engine::MeshFilter>();
    mf->sharedMesh = std::make_shared<engine::Mesh>();
    mf->sharedMesh->SetVertices(std::move(verts));
    original = mf->sharedMesh;
    car->SetActive(true);
    Steps(10);  // starts the controller; game time past the first MinTimeBetweenCollisions
    ctl->LocalCenterPoint = Vector3(0.f);  // the body's centre behind the panel
    ctl->OnDamageAction.Add([this](const kit::DamageData& d) { hits.push_back(d); });
  }

  /// A beginning contact at `point` whose other body closes at `velocity` (m/s, toward this car).
  static engine::Collision Hit(Vector3 point, Vector3 velocity, Vector3 normal) {
    engine::Collision c;
    c.contacts.push_back({point, normal});
    c.relativeVelocity = velocity;
    return c;
  }
  /// Head-on at the front: contact at z = 1 with the centre behind it, force and normal along −z.
  static engine::Collision Front(float speed, Vector3 point = {0, 0, 1}) {
    return Hit(point, {0, 0, -speed}, {0, 0, -1});
  }

  kit::DamageableObject* Damageable(Vector3 position, float health = 100.f) {
    auto* go = engine::GameObject::Create("Part");
    go->SetActive(false);
    go->transform().SetParent(&car->transform(), false);
    go->transform().setLocalPosition(position);
    auto* d = go->AddComponent<kit::DamageableObject>();
    d->Health = health;
    go->SetActive(true);
    return d;
  }

  /// Restarts the controller after objects were added below the car (centre kept at the origin).
  void Restart() {
    ctl->Start();
    ctl->LocalCenterPoint = Vector3(0.f);
  }

  const std::vector<Vector3>& Verts() const { return ctl->DamageableMeshes.at(0).Verts; }
  Vector3 Moved(size_t i) const { return Verts()[i] - original->vertices()[i]; }

  engine::GameObject* car = nullptr;
  engine::GameObject* panel = nullptr;
  engine::Rigidbody* body = nullptr;
  VehicleDamageController* ctl = nullptr;
  std::shared_ptr<engine::Mesh> original;
  std::vector<kit::DamageData> hits;
};

TEST_F(DeformTest, HitsAtOrBelowTheThresholdLeaveNoTrace) {
  struct Case {
    bool stay;
    float relVel, impulse;  // m/s, N·s
    bool processed;
  };
  const Case cases[] = {
      {false, 0.9f, 0.f, false}, {false, 1.1f, 0.f, true},
      {false, 0.5f, 5000.f, false},  // a beginning contact is judged by its relative speed alone
      {true, 0.5f, 1500.f, true},    // a persisting one by the larger of speed and impulse × 0.001
      {true, 0.5f, 900.f, false},
  };
  for (const Case& c : cases) {
    Build({{0, 0, 1}});
    float before = ctl->LastHitTime;
    engine::Collision col = Front(c.relVel);
    col.impulse = {0, 0, -c.impulse};
    ctl->OnCollision(col, c.stay);
    EXPECT_EQ(!hits.empty(), c.processed) << c.relVel << " " << c.impulse;
    if (c.processed) {
      EXPECT_FLOAT_EQ(ctl->LastHitTime, engine::Time::time());
    } else {
      EXPECT_EQ(ctl->LastHitTime, before);
    }
    engine::Object::DestroyImmediate(car);
    hits.clear();
  }
}

TEST_F(DeformTest, CollisionsCloserThanTheMinimumTimeAreDropped) {
  Build({{0, 0, 1}});
  ctl->OnCollision(Front(10), false);
  Steps(2);  // 0.04 s later
  ctl->OnCollision(Front(10), true);
  Steps(1);  // 0.06 s after the first
  ctl->OnCollision(Front(10), false);
  EXPECT_EQ(hits.size(), 1u);
  Steps(3);  // 0.12 s after the first
  ctl->OnCollision(Front(10), false);
  EXPECT_EQ(hits.size(), 2u);
}

TEST_F(DeformTest, OnlyTheFirstMaxContactPointsAreProcessed) {
  Build({{0, 0, 1}});
  engine::Collision c = Front(10);
  for (float x : {0.1f, 0.2f, 0.3f, 0.4f}) c.contacts.push_back({{x, 0, 1}, {0, 0, -1}});
  ctl->OnCollision(c, false);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].DamagePoint, Vector3(0, 0, 1));
  EXPECT_EQ(hits[1].DamagePoint, Vector3(0.1f, 0, 1));
}

TEST_F(DeformTest, TheOtherBodysMassWeighsOnlyBelowATenth) {
  Build({{0, 0, 1}});
  struct Case {
    const char* what;
    float mass;
    bool kinematic, hasBody;
    float factor;
  };
  const Case cases[] = {{"1/25, dynamic", 40, false, true, 0.2f},
                        {"1/5, dynamic", 200, false, true, 1.f},
                        {"1/25, kinematic", 40, true, true, 1.f},
                        {"static", 0, false, false, 1.f}};
  for (const Case& c : cases) {
    engine::Collision col = Front(10);
    if (c.hasBody) {
      auto* other = engine::GameObject::Create("Other");
      auto* rb = other->AddComponent<engine::Rigidbody>();
      rb->setMass(c.mass);
      rb->setIsKinematic(c.kinematic);
      rb->setUseGravity(false);
      col.rigidbody = rb;
    }
    hits.clear();
    Steps(6);
    ctl->OnCollision(col, false);
    ASSERT_EQ(hits.size(), 1u) << c.what;
    EXPECT_NEAR(hits[0].MassFactor, c.factor, 1e-6f) << c.what;
  }
}

TEST_F(DeformTest, ForceIsCappedAndSetsTheRadius) {
  // Force 100 m/s counts as 50: R = 3 m. Vertices at the contact, inside R, at R and beyond.
  Build({{0, 0, 1}, {2.9f, 0, 1}, {3, 0, 1}, {0, 3.05f, 1}});
  auto* near = Damageable({0, 2.9f, 1});
  auto* far = Damageable({0, 3.1f, 1});
  Restart();
  ctl->OnCollision(Front(100), false);
  // At the contact: f × s × DeformMultiplier × curve(0) with s = DamageFactor × k × 0.01, k = 0.6.
  const float expected = 50.f * 0.6f * 0.01f * ctl->DeformMultiplier;
  EXPECT_NEAR(Moved(0).z, -expected, 1e-6f);
  EXPECT_NEAR(Moved(0).x, 0.f, 1e-7f);
  EXPECT_NEAR(Moved(1).z, -expected, 1e-6f) << "inside R, flat curve";
  EXPECT_EQ(Moved(2), Vector3(0.f)) << "exactly at R";
  EXPECT_EQ(Moved(3), Vector3(0.f)) << "beyond R";
  EXPECT_NEAR(near->Health, 100.f - 50.f * 0.6f, 1e-4f) << "power × curve × k";
  EXPECT_EQ(far->Health, 100.f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].DamageForce, Vector3(0, 0, -100)) << "the event carries the force as given";
}

TEST_F(DeformTest, FacingAndDirectionToTheCentreSetK) {
  struct Case {
    const char* what;
    Vector3 force, normal;
    float k;  // 0: nothing happens, not even the event
  };
  const Case cases[] = {
      {"along the normal, straight at the centre", {0, 0, -10}, {0, 0, -1}, 0.6f},
      {"perpendicular to the normal", {-10, 0, 0}, {0, 0, -1}, 0.f},
      {"along the normal, straight away from the centre", {0, 0, 10}, {0, 0, 1}, 0.f},
      {"45 degrees off the normal, at the centre's side", {0, -10, -10}, {0, 0, -1}, 0.3f * std::sqrt(0.5f) * (std::sqrt(0.5f) + 1.f)},
  };
  for (const Case& c : cases) {
    Build({{0, 0, 1}});
    auto* part = Damageable({0, 0, 1}, 1000.f);
    Restart();
    ctl->OnCollision(Hit({0, 0, 1}, c.force, c.normal), false);
    float power = glm::length(c.force);
    EXPECT_NEAR(1000.f - part->Health, power * c.k, 1e-3f) << c.what;
    EXPECT_EQ(hits.size(), c.k > 0.f ? 1u : 0u) << c.what;
    if (c.k == 0.f) {
      EXPECT_EQ(Moved(0), Vector3(0.f)) << c.what;
    }
    engine::Object::DestroyImmediate(car);
    hits.clear();
  }
}

TEST_F(DeformTest, NoiseOffMovesEqualDistancesEquallyNoiseOnModulatesByHalf) {
  std::vector<Vector3> ring;
  for (int i = 0; i < 16; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / 16.f;
    ring.push_back(Vector3(0.5f * std::cos(a), 0.5f * std::sin(a), 1.f));
  }
  for (bool noise : {false, true}) {
    Build(ring, noise);
    ctl->DamageDistanceCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    ctl->OnCollision(Front(20), false);
    float lo = 1e9f, hi = 0.f;
    for (size_t i = 0; i < ring.size(); ++i) {
      float m = glm::length(Moved(i));
      lo = std::min(lo, m);
      hi = std::max(hi, m);
      if (noise) {
        // The factor is PerlinNoise + 0.5 at the vertex before it moved.
        float base = glm::length(Moved(i)) / (VehicleDamageController::PerlinNoise(ring[i].x * 10.f, ring[i].y * 10.f) + 0.5f);
        EXPECT_NEAR(base, 20.f * 0.006f * ctl->DeformMultiplier * (1.f - 0.25f / ((1.2f) * (1.2f))), 1e-5f);
      }
    }
    if (noise) {
      EXPECT_GT(hi - lo, 1e-3f) << "noise varies round the ring";
    } else {
      EXPECT_NEAR(hi, lo, 1e-7f);
    }
    engine::Object::DestroyImmediate(car);
  }
}

TEST_F(DeformTest, PerlinNoiseLiesInZeroToOne) {
  float lo = 1.f, hi = 0.f, sum = 0.f;
  int n = 0;
  for (float x = -20.f; x < 20.f; x += 0.173f)
    for (float y = -20.f; y < 20.f; y += 0.191f) {
      float v = VehicleDamageController::PerlinNoise(x, y);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
      ++n;
    }
  EXPECT_GE(lo, 0.f);
  EXPECT_LE(hi, 1.f);
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
  EXPECT_NEAR(sum / static_cast<float>(n), 0.5f, 0.03f);
  EXPECT_EQ(VehicleDamageController::PerlinNoise(3.f, -2.f), 0.5f);
}

TEST_F(DeformTest, TwoContactsReachingOneObjectApplyTheLargerDamageOnce) {
  // Each contact alone, on a fresh car, then both in one collision.
  const engine::ContactPoint a{{0, 0, 1}, {0, 0, -1}}, b{{0.6f, 0, 1}, {0, 0, -1}};
  auto lone = [&](const engine::ContactPoint& p) {
    Build({{0, 0, 1}});
    ctl->DamageDistanceCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
    auto* part = Damageable({0.8f, 0, 1});
    Restart();
    engine::Collision c = Front(30);
    c.contacts = {p};
    ctl->OnCollision(c, false);
    float damage = 100.f - part->Health;
    engine::Object::DestroyImmediate(car);
    return damage;
  };
  float da = lone(a), db = lone(b);
  ASSERT_GT(da, 0.f);
  ASSERT_GT(db, da);
  Build({{0, 0, 1}});
  ctl->DamageDistanceCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
  auto* part = Damageable({0.8f, 0, 1});
  Restart();
  std::vector<float> changes;
  part->OnChangeHealthAction.Add([&](float d) { changes.push_back(d); });
  engine::Collision c = Front(30);
  c.contacts = {a, b};
  ctl->OnCollision(c, false);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FLOAT_EQ(changes[0], -db);
  EXPECT_EQ(ctl->DamageableObjects.back().Damage, 0.f);
}

TEST_F(DeformTest, MovablePartsArePushedAndDeadOnesSkipped) {
  Build({{0, 0, 1}});
  auto makeMovable = [&](const char* name, Vector3 at) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(&car->transform(), false);
    go->transform().setLocalPosition(at);
    return go->AddComponent<kit::MoveableDO>();
  };
  auto* live = makeMovable("Wheel", {0.5f, 0, 1});
  auto* dead = makeMovable("DeadWheel", {-0.5f, 0, 1});
  dead->Kill();
  Restart();
  ctl->OnCollision(Front(10), false);
  // g × s × curve × DeformMultiplier: 10 m/s along −z, s = 0.006.
  EXPECT_NEAR(live->transform().localPosition().z, 1.f - 10.f * 0.006f * ctl->DeformMultiplier, 1e-6f);
  EXPECT_EQ(dead->transform().localPosition(), Vector3(-0.5f, 0, 1));
}

TEST_F(DeformTest, UploadWritesTheDentNormalsAndBoundsOnceAndKeepsTheAssetIntact) {
  auto sphere = engine::Primitives::Sphere(1.f, 48, 32);
  sphere->RecalculateNormals();  // start from the normals a recomputation gives
  Build({});
  auto* mf = panel->GetComponent<engine::MeshFilter>();
  mf->sharedMesh = sphere;
  original = sphere;
  Restart();
  const auto& r = ctl->DamageableMeshes.at(0);
  ASSERT_NE(r.WorkingMesh.get(), sphere.get()) << "the vehicle's own copy";
  const uint64_t version = r.WorkingMesh->version();
  engine::Collision c = Front(10, {0, 0, 1});
  c.contacts.push_back({{0.2f, 0.1f, 0.98f}, {0, 0, -1}});
  ctl->OnCollision(c, false);
  engine::Mesh& m = *r.WorkingMesh;
  EXPECT_EQ(m.vertices(), r.Verts);
  EXPECT_GT(m.version(), version);
  EXPECT_LT(m.bounds().max().z, 1.f - 0.01f) << "the nose was pushed in";
  // The same normals a full recomputation gives, and untouched ones far from the dent.
  engine::Mesh full = m;
  full.RecalculateNormals();
  int changed = 0;
  for (size_t i = 0; i < m.normals().size(); ++i) {
    EXPECT_LT(glm::length(m.normals()[i] - full.normals()[i]), 1e-6f) << i;
    if (m.normals()[i] != sphere->normals()[i]) ++changed;
  }
  EXPECT_GT(changed, 0);
  EXPECT_LT(changed, m.vertexCount() / 2);
  EXPECT_EQ(sphere->vertices()[0], original->vertices()[0]);
  EXPECT_FALSE(r.Damaged);
}

TEST_F(DeformTest, DentsDoNotDependOnVertexOrderAndTheBoundsStayExact) {
  // A curved panel (z = 1 − 0.1·(x² + y²)) of 41 × 41 vertices, hit several times, listed once in
  // row order and once shuffled: the dent skips runs of vertices by their boxes, and the boxes must
  // never hide a vertex that moves, however the vertices are ordered and however often they moved.
  std::vector<Vector3> grid;
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) {
      float x = -2.f + 0.1f * static_cast<float>(j), y = -2.f + 0.1f * static_cast<float>(i);
      grid.push_back({x, y, 1.f - 0.1f * (x * x + y * y)});
    }
  std::vector<size_t> order(grid.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = (i * 7919) % order.size();  // 7919 is prime to 1681
  const engine::Collision hits[] = {Front(30, {0.2f, 0.1f, 1.f}), Front(20, {-0.5f, 0.3f, 0.95f}),
                                    Hit({0.9f, -0.4f, 0.9f}, {-6, 2, -15}, {0, 0, -1}), Front(40, {0.f, -0.8f, 0.9f})};
  auto run = [&](bool shuffled) {
    std::vector<Vector3> verts(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) verts[i] = grid[shuffled ? order[i] : i];
    Build(verts, true);
    ctl->DamageDistanceCurve = engine::AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}});
    for (const engine::Collision& c : hits) {
      ctl->OnCollision(c, false);
      Steps(6);
    }
    const engine::Mesh& m = *ctl->DamageableMeshes.at(0).WorkingMesh;
    engine::Mesh full = m;
    full.RecalculateBounds();
    EXPECT_EQ(m.bounds().min(), full.bounds().min());
    EXPECT_EQ(m.bounds().max(), full.bounds().max());
    std::vector<Vector3> byGrid(grid.size());
    for (size_t i = 0; i < grid.size(); ++i) byGrid[shuffled ? order[i] : i] = Verts()[i];
    engine::Object::DestroyImmediate(car);
    return byGrid;
  };
  const std::vector<Vector3> inOrder = run(false), shuffled = run(true);
  size_t moved = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(inOrder[i], shuffled[i]) << i;
    moved += inOrder[i] != grid[i];
  }
  EXPECT_GT(moved, grid.size() / 4);
  EXPECT_LT(moved, grid.size()) << "some vertices lie beyond every hit";
}

TEST_F(DeformTest, VerticesFollowTheDistanceCurveExactly) {
  // Force 50 head-on: R = 3, each vertex at distance d moves by 50 × 0.006 × DeformMultiplier ×
  // curve(d² / 9). Curves of one, two and three keys, a step and a falloff.
  struct Case {
    const char* what;
    engine::AnimationCurve curve;
  };
  const Case cases[] = {
      {"falloff", engine::AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}})},
      {"linear", engine::AnimationCurve::Linear(0, 1, 1, 0)},
      {"three keys", engine::AnimationCurve({{0, 0.6f, 0, 2}, {0.4f, 1, 0, 0}, {1, 0.1f, -1, 0}})},
      {"a step at 0.5", engine::AnimationCurve({{0, 1, 0, 0}, {0.5f, 1, 0, 0}, {0.5f, 0.2f, 0, 0}, {1, 0.2f, 0, 0}})},
      {"one key", engine::AnimationCurve({{0.3f, 0.7f, 0, 0}})},
      {"keys inside (0.2, 0.8)", engine::AnimationCurve({{0.2f, 1, 0, 0}, {0.8f, 0.5f, 0, 0}})},
  };
  std::vector<Vector3> line;
  for (int i = 0; i < 30; ++i) line.push_back({0.1f * static_cast<float>(i), 0, 1});
  for (const Case& c : cases) {
    Build(line);
    ctl->DamageDistanceCurve = c.curve;
    ctl->OnCollision(Front(50), false);
    for (size_t i = 0; i < line.size(); ++i) {
      const float d2 = line[i].x * line[i].x;
      EXPECT_NEAR(-Moved(i).z, 50.f * 0.006f * ctl->DeformMultiplier * c.curve.Evaluate(d2 / 9.f), 1e-6f) << c.what << " at " << line[i].x;
    }
    engine::Object::DestroyImmediate(car);
  }
}

TEST_F(DeformTest, NoiseIsTiedToTheUndentedPanel) {
  // A second hit on a dented vertex weighs it with the noise of where it lay undented. The vertices
  // sit off the noise lattice, where the factor differs from 1.
  std::vector<Vector3> verts = {{0.037f, 0.051f, 1}, {0.213f, -0.147f, 1}};
  Build(verts, true);
  ctl->DamageDistanceCurve = Flat();
  const engine::Collision side = Hit({0, 0, 1}, {-20, 0, -20}, {0, 0, -1});  // moves x as well
  for (int hit = 0; hit < 2; ++hit) {
    const std::vector<Vector3> before = Verts();
    ctl->OnCollision(side, false);
    Steps(6);
    for (size_t i = 0; i < verts.size(); ++i) {
      const float factor = VehicleDamageController::PerlinNoise(verts[i].x * 10.f, verts[i].y * 10.f) + 0.5f;
      const float k = 0.3f * std::sqrt(0.5f) * (std::sqrt(0.5f) + 1.f);
      EXPECT_NEAR(glm::length(Verts()[i] - before[i]), glm::length(Vector3(-20, 0, -20)) * k * 0.01f * ctl->DeformMultiplier * factor, 1e-6f)
          << "hit " << hit << " vertex " << i;
    }
  }
  EXPECT_NE(Verts()[0].x, verts[0].x) << "the first hit moved it across the noise";
}

TEST_F(DeformTest, NormalsStayThoseOfAFullRecomputationOverManyUploads) {
  // Several hits, one upload without normals, and the working mesh's vertices changed from outside in
  // between: each upload leaves the normals a full recomputation gives and Verts on the mesh.
  auto sphere = engine::Primitives::Sphere(1.f, 48, 32);
  sphere->RecalculateNormals();
  Build({});
  panel->GetComponent<engine::MeshFilter>()->sharedMesh = sphere;
  original = sphere;
  Restart();
  ctl->DamageDistanceCurve = engine::AnimationCurve({{0, 1, -2, -2}, {1, 0, 0, 0}});
  engine::Mesh& m = *ctl->DamageableMeshes.at(0).WorkingMesh;
  auto expectFull = [&](const char* when) {
    EXPECT_EQ(m.vertices(), Verts()) << when;
    engine::Mesh full = m;
    full.RecalculateNormals();
    float worst = 0.f;
    for (size_t i = 0; i < m.normals().size(); ++i) worst = std::max(worst, glm::length(m.normals()[i] - full.normals()[i]));
    EXPECT_LT(worst, 1e-6f) << when;
  };
  ctl->OnCollision(Front(20, {0.1f, 0, 1}), false);
  expectFull("first hit");
  Steps(6);
  ctl->OnCollision(Front(25, {-0.3f, 0.2f, 0.95f}), false);
  expectFull("second hit, overlapping the first");
  Steps(6);
  ctl->CalculateNormals = false;
  ctl->OnCollision(Front(15, {0.4f, -0.3f, 0.9f}), false);
  ctl->CalculateNormals = true;
  Steps(6);
  ctl->OnCollision(Front(15, {0.f, 0.5f, 0.85f}), false);
  expectFull("after an upload without normals");
  Steps(6);
  for (auto& v : m.EditVertices()) v *= 1.01f;  // someone scales the mesh
  m.MarkChanged();
  ctl->OnCollision(Front(15, {0.f, -0.5f, 0.85f}), false);
  expectFull("after the mesh was changed outside");
}

TEST_F(DeformTest, CollidersFollowTheirMeshAndCollisionMeshesGetTheirOwnCopy) {
  // A collider beside the panel's mesh, and a collision-only node on a body.
  Build({});
  body->setIsKinematic(false);
  auto hullMesh = engine::Primitives::Box({2, 2, 2});
  auto* mf = panel->GetComponent<engine::MeshFilter>();
  mf->sharedMesh = engine::Primitives::Sphere(1.f);
  auto* sameNode = panel->AddComponent<engine::MeshCollider>();
  sameNode->setConvex(true);
  sameNode->setEnabled(false);
  auto* hullNode = engine::GameObject::Create("Collision");
  hullNode->transform().SetParent(&car->transform(), false);
  auto* hull = hullNode->AddComponent<engine::MeshCollider>();
  hull->setSharedMesh(hullMesh);
  Restart();
  ASSERT_EQ(ctl->DamageableMeshes.size(), 2u);
  const auto& visible = ctl->DamageableMeshes[0];
  const auto& collision = ctl->DamageableMeshes[1];
  EXPECT_EQ(sameNode->sharedMesh(), visible.WorkingMesh);
  EXPECT_EQ(collision.ColliderRef.get(), hull);
  EXPECT_EQ(hull->sharedMesh(), hullMesh) << "not yet given its copy";
  Step();
  const float frontBefore = hull->bounds().max().z;

  ctl->OnCollision(Front(40), false);
  EXPECT_EQ(hull->sharedMesh(), collision.WorkingMesh) << "its own copy, at the first dent";
  EXPECT_NE(hull->sharedMesh(), hullMesh);
  EXPECT_EQ(hullMesh->bounds().max().z, 1.f) << "the asset is untouched";
  EXPECT_EQ(sameNode->sharedMesh(), visible.WorkingMesh);
  EXPECT_EQ(sameNode->sharedMesh()->version(), visible.WorkingMesh->version());
  Step();
  EXPECT_LT(hull->bounds().max().z, frontBefore - 0.05f) << "the physics shape was rebuilt from the dent";

  // However often it is hit, a collision mesh stays inside its undamaged box.
  for (int i = 0; i < 30; ++i) {
    Steps(6);
    ctl->OnCollision(Front(50, {0.3f, -0.2f, 1}), false);
  }
  for (const Vector3& v : collision.Verts) {
    EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(v), Vector3(1.f)))) << v.x << " " << v.y << " " << v.z;
  }
  float deepest = 1.f;
  for (const Vector3& v : visible.Verts) deepest = std::min(deepest, v.z);
  EXPECT_LT(deepest, -1.5f) << "a visible mesh has no such limit";
}

TEST_F(DeformTest, IgnoredMeshesAndCollidersAndEverythingBelowAnIgnoredNodeStayOut) {
  Build({{0, 0, 1}});
  auto add = [&](const char* name, engine::Transform* parent) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetParent(parent, false);
    auto* mf = go->AddComponent<engine::MeshFilter>();
    mf->sharedMesh = std::make_shared<engine::Mesh>();
    mf->sharedMesh->SetVertices({{0, 0, 1}});
    return go;
  };
  auto* wheels = add("Wheels", &car->transform());
  add("Tyre", &wheels->transform());
  auto* listed = add("Listed", &car->transform());
  auto* collider = engine::GameObject::Create("Hull");
  collider->transform().SetParent(&car->transform(), false);
  auto* mc = collider->AddComponent<engine::MeshCollider>();
  mc->setSharedMesh(engine::Primitives::Box());
  ctl->IgnoreFindInChildsMeshesAndColliders = {&wheels->transform()};
  ctl->IgnoreDeformMeshes = {listed->GetComponent<engine::MeshFilter>()};
  ctl->IgnoreDeformColliders = {mc};
  Restart();
  std::vector<std::string> names;
  for (const auto& r : ctl->DamageableMeshes) names.push_back(r.MeshNode->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Wheels"})) << "the ignored node itself still counts";
}

TEST_F(DeformTest, LogLinesAndGizmoRecordsWhenEnabled) {
  Build({{0, 0, 1}});
  ctl->EnableLogAndGizmo = true;
  engine::LogCapture log;
  ctl->OnCollision(Front(12.5f), false);
  EXPECT_TRUE(log.Contains("relativeVelocity 12.5"));
  EXPECT_EQ(ctl->CurrentGizmoIndex, 1) << "the first record goes to index 1";
  EXPECT_EQ(ctl->GizmosData[1].ContactPoint, Vector3(0, 0, 1));
  Steps(6);
  engine::Collision stay = Front(0.5f);
  stay.impulse = {0, 0, -2500};
  ctl->OnCollision(stay, true);
  EXPECT_TRUE(log.Contains("impuls 2.5"));
  EXPECT_EQ(ctl->GizmosData[2].Force, Vector3(0, 0, -2.5f));
  // A contact without points still counts as a processed collision.
  Steps(6);
  engine::Collision none = Front(5);
  none.contacts.clear();
  ctl->OnCollision(none, false);
  EXPECT_FLOAT_EQ(ctl->LastHitTime, engine::Time::time());
}

TEST_F(DeformTest, CentreIsTheMeanOffsetVertexAndAMissingCurveIsReported) {
  Build({{0, 0, 1}, {2, 0, 1}});
  panel->transform().setLocalPosition({0, 1, 0});
  engine::LogCapture log;
  ctl->DamageDistanceCurve = engine::AnimationCurve();
  ctl->Start();
  EXPECT_EQ(ctl->LocalCenterPoint, Vector3(1, 1, 1));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "DamageDistanceCurve"));
  auto* bare = engine::GameObject::Create("Bare")->AddComponent<VehicleDamageController>();
  bare->DamageDistanceCurve = Flat();
  bare->Start();
  EXPECT_EQ(bare->LocalCenterPoint, Vector3(0.f)) << "no mesh: the node's origin";
}

}  // namespace
