// Ray casts and the other queries: closest hit, masks, triggers, all hits in order, mesh colliders
// rebuilt when their mesh is set again (small hulls with all their points, mass kept on request),
// terrain heights.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/MeshCollider.h"
#include "engine/render/Primitives.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "PhysicsScene.h"

namespace {

using namespace physics_test;
using engine::Physics;
using engine::QueryTriggerInteraction;

class QueriesTest : public crumple_test::RuntimeTest {};

TEST_F(QueriesTest, RaycastFindsTheClosestHitAndHonoursMasksAndTriggers) {
  auto* near = Box("Near", {0, 0, 5}, {2, 2, 1}, 0.f);
  near->setLayer(8);
  auto* far = Box("Far", {0, 0, 10}, {2, 2, 1}, 0.f);
  far->setLayer(12);
  auto* zone = Box("Zone", {0, 0, 2}, {2, 2, 1}, 0.f);
  zone->GetComponent<engine::Collider>()->setIsTrigger(true);
  auto* ignored = Box("Ignored", {0, 0, 1}, {2, 2, 0.2f}, 0.f);
  ignored->setLayer(Physics::IgnoreRaycastLayer);

  engine::RaycastHit hit;
  struct Case {
    int32_t mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    float distance;
  } cases[] = {
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide, "Zone", 1.5f},
      {Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, "Near", 4.5f},
      {Physics::AllLayers, QueryTriggerInteraction::Ignore, "Ignored", 0.9f},
      {1 << 12, QueryTriggerInteraction::Ignore, "Far", 9.5f},
      {1 << 13, QueryTriggerInteraction::Collide, nullptr, 0.f},
  };
  for (const auto& c : cases) {
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.f, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got) << c.expected;
    EXPECT_EQ(hit.collider->objectName(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.expected;
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
  }
  // Global trigger setting.
  Physics::setQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->objectName(), "Near");
  // Too short.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.f, 1 << 8));
  // Every hit, nearest first.
  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.f, Physics::AllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].collider->objectName(), "Ignored");
  EXPECT_EQ(all[1].collider->objectName(), "Zone");
  EXPECT_EQ(all[2].collider->objectName(), "Near");
  EXPECT_EQ(all[3].collider->objectName(), "Far");
}

TEST_F(QueriesTest, HitOnABodyNamesTheChildColliderAndItsBody) {
  auto* car = Box("Car", {0, 0, 10}, {2, 1, 4}, 100.f);
  BodyOf(car)->setUseGravity(false);
  auto* bumper = Box("Bumper", {0, 0, 7.8f}, {2, 0.5f, 0.4f}, 0.f, engine::Quat::identity, car);
  bumper->setLayer(13);
  engine::RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider.get(), bumper->GetComponent<engine::Collider>());
  EXPECT_EQ(hit.rigidbody(), BodyOf(car));
  EXPECT_EQ(hit.transform(), &car->transform());
  EXPECT_NEAR(hit.distance, 7.6f, 1e-3f);
  // Masks apply per collider, not per body.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.f, 1 << 0));
  EXPECT_EQ(hit.collider->objectName(), "Car");
  // Moving a body by its transform is seen by the next query.
  car->transform().setPosition({20, 0, 10});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.f));
}

// Boxes longer than 100 m are tiles in one compound; a ray sees one box whatever the tile count (26
// tiles, 2 500, and 14 400, past the old limit of 4 096 where a box silently stayed whole), turned or
// not: the top face, a side face from outside, a start inside, and a miss just past the end.
TEST_F(QueriesTest, RaysOnTiledBoxesAnswerAsOneBox) {
  struct Floor {
    Vector3 size;
    float yaw;
  } floors[] = {{{80, 1, 80}, 0.f}, {{10, 1, 2600}, 0.f}, {{5000, 1, 5000}, 30.f}, {{12000, 1, 12000}, 0.f}};
  for (const Floor& f : floors) {
    SCOPED_TRACE(f.size.z);
    auto* go = Box("Floor", {0, -0.5f, 0}, f.size, 0.f, engine::Quat::Euler(0, f.yaw, 0));
    const engine::Transform& t = go->transform();
    const float hx = 0.5f * f.size.x, hz = 0.5f * f.size.z;
    engine::RaycastHit hit;
    // Down onto the top face, near the middle, on a seam between tiles, near a far corner.
    const Vector3 seam(hx > 50.f ? 100.f - hx : 0.f, 2.f, hz > 50.f ? 100.f - hz : 0.f);
    for (Vector3 local : {Vector3(1.f, 2.f, 3.f), seam, Vector3(hx - 0.5f, 2.f, hz - 0.5f)}) {
      ASSERT_TRUE(Physics::Raycast(t.TransformPoint(local + Vector3(0, 0.5f, 0)), {0, -1, 0}, hit, 10.f)) << local.x;
      EXPECT_NEAR(hit.distance, 2.f, 1e-3f);
      EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
    }
    // At the side face from 5 m out along the box's own x.
    const Vector3 side = t.TransformDirection({1, 0, 0});
    ASSERT_TRUE(Physics::Raycast(t.TransformPoint({hx + 5.f, 0.f, 0.5f}), -side, hit, 10.f));
    EXPECT_NEAR(hit.distance, 5.f, 2e-3f);
    EXPECT_NEAR(glm::dot(hit.normal, side), 1.f, 1e-4f);
    // Starting inside: a hit at 0 against the ray.
    ASSERT_TRUE(Physics::Raycast(t.TransformPoint({1.f, 0.f, 1.f}), {0, -1, 0}, hit, 10.f));
    EXPECT_NEAR(hit.distance, 0.f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
    // Just past the far end.
    EXPECT_FALSE(Physics::Raycast(t.TransformPoint({0.f, 2.5f, hz + 0.5f}), {0, -1, 0}, 10.f));
    // A crate dropped near a far corner comes to rest on the top face (the tiles, which share one
    // shape, carry bodies too).
    auto* crate = Box("Crate", t.TransformPoint({hx - 3.f, 1.5f, hz - 3.f}), {1, 1, 1}, 10.f, t.rotation());
    for (int i = 0; i < 150; ++i) Step();
    const Vector3 rest = t.InverseTransformPoint(crate->transform().position());
    EXPECT_NEAR(rest.y, 1.f, 0.01f);
    EXPECT_LT(glm::length(BodyOf(crate)->velocity()), 0.01f);
    engine::Object::DestroyImmediate(crate);
    engine::Object::DestroyImmediate(go);
  }
}

// A body of many box colliders (more than a plain loop takes): each ray names the child it hits.
TEST_F(QueriesTest, RaysOnABodyOfManyBoxesNameEachChild) {
  auto* rack = Box("Rack", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 50.f);
  BodyOf(rack)->setUseGravity(false);
  std::vector<engine::GameObject*> slats;
  for (int i = 0; i < 12; ++i)
    slats.push_back(Box("Slat" + std::to_string(i), {2.f * static_cast<float>(i) - 11.f, 5.f + 0.1f * static_cast<float>(i), 0},
                        {1, 0.2f, 3}, 0.f, engine::Quat::identity, rack));
  engine::RaycastHit hit;
  for (int i = 0; i < 12; ++i) {
    const float x = 2.f * static_cast<float>(i) - 11.f;
    ASSERT_TRUE(Physics::Raycast({x + 0.3f, 10.f, 1.f}, {0, -1, 0}, hit, 20.f)) << i;
    EXPECT_EQ(hit.collider->objectName(), "Slat" + std::to_string(i));
    EXPECT_NEAR(hit.distance, 10.f - (5.1f + 0.1f * static_cast<float>(i)), 1e-3f) << i;
  }
  EXPECT_FALSE(Physics::Raycast({0.f, 10.f, 1.f}, {0, -1, 0}, 20.f));  // between two slats, beside the rack's own box
}

TEST_F(QueriesTest, MeshColliderRebuildsWhenItsMeshIsSetAgain) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
  mesh->SetTriangles({0, 2, 1, 0, 3, 2});
  auto* go = engine::GameObject::Create("Ground");
  auto* mc = go->AddComponent<engine::MeshCollider>();
  mc->setSharedMesh(mesh);
  engine::RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
  // A dent: the vertices move; the shape follows only once the mesh is set again.
  for (auto& v : mesh->EditVertices()) v.y = -0.5f;
  mesh->MarkChanged();
  ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.f, 1e-4f);
  mc->setSharedMesh(nullptr);
  mc->setSharedMesh(mesh);
  ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0.5f}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, -0.5f, 1e-4f);
}

TEST_F(QueriesTest, ConvexMeshOnABodyIsAHullAndCollides) {
  Floor();
  // An octahedron: a hull of six points.
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->SetVertices({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
  mesh->SetTriangles({0, 2, 4, 0, 4, 3, 0, 3, 5, 0, 5, 2, 1, 4, 2, 1, 3, 4, 1, 5, 3, 1, 2, 5});
  auto* go = engine::GameObject::Create("Rock");
  go->transform().setPosition({0, 3, 0});
  go->AddComponent<engine::MeshCollider>()->setSharedMesh(mesh);
  go->AddComponent<engine::Rigidbody>()->setMass(5.f);
  Steps(200);
  float lowest = 1e9f;
  for (const Vector3& v : mesh->vertices()) lowest = std::min(lowest, go->transform().TransformPoint(v).y);
  EXPECT_NEAR(lowest, 0.f, 0.02f);  // resting on the floor (within the hull's rounding), not through it
  EXPECT_LT(go->GetComponent<engine::Collider>()->bounds().min().y, lowest);
}

TEST_F(QueriesTest, SmallConvexMeshesKeepEveryPointAndDentedHullsCanKeepTheirMass) {
  // A ball of 221 points: its hull keeps them all, so a ray aimed at any vertex meets the surface at
  // that vertex (a hull reduced to ~40 points would cut the facets between them by up to ~5 cm).
  auto ball = engine::Primitives::Sphere(1.f, 16, 12);
  ASSERT_LE(ball->vertexCount(), 512);
  auto* rock = engine::GameObject::Create("Rock");
  auto* mc = rock->AddComponent<engine::MeshCollider>();
  mc->setConvex(true);
  mc->setSharedMesh(ball);
  engine::RaycastHit hit;
  float worst = 0.f;
  for (const Vector3& v : ball->vertices()) {
    ASSERT_TRUE(Physics::Raycast(v * 3.f, -v, hit));
    worst = std::max(worst, std::abs(glm::length(hit.point) - 1.f));
  }
  EXPECT_LT(worst, 0.015f) << "within the hull's rounding margin";
  engine::Object::DestroyImmediate(rock);

  // On a body: a dent (the front pushed in) with and without keepMassOnRebuild.
  for (bool keep : {false, true}) {
    auto mesh = engine::Primitives::Box({1, 1, 3});
    auto* car = engine::GameObject::Create("Car");
    car->transform().setPosition({10, 5, 0});
    auto* hull = car->AddComponent<engine::MeshCollider>();
    hull->setConvex(true);
    hull->setKeepMassOnRebuild(keep);
    hull->setSharedMesh(mesh);
    auto* rb = car->AddComponent<engine::Rigidbody>();
    rb->setUseGravity(false);
    Step();
    const Vector3 com = rb->centerOfMass(), inertia = rb->inertiaTensor();
    for (Vector3& v : mesh->EditVertices()) v.z = std::min(v.z, 0.5f);
    mesh->MarkChanged();
    hull->setSharedMesh(nullptr);
    hull->setSharedMesh(mesh);
    Step();
    ASSERT_TRUE(Physics::Raycast({10, 5, 5}, {0, 0, -1}, hit));
    EXPECT_NEAR(hit.point.z, 0.5f, 0.02f) << "the shape follows the dent either way";
    if (keep) {
      EXPECT_EQ(rb->centerOfMass(), com);
      EXPECT_EQ(rb->inertiaTensor(), inertia);
    } else {
      EXPECT_LT(rb->centerOfMass().z, com.z - 0.4f) << "measured afresh from the dented hull";
      EXPECT_LT(rb->inertiaTensor().x, 0.75f * inertia.x);
    }
    engine::Object::DestroyImmediate(car);
  }
}

TEST_F(QueriesTest, TerrainColliderMatchesSampledHeights) {
  auto data = std::make_shared<engine::TerrainData>();
  data->setHeightmapResolution(5);
  data->setSize({40, 10, 40});
  std::vector<float> h(25);
  for (int z = 0; z < 5; ++z)
    for (int x = 0; x < 5; ++x) h[static_cast<size_t>(z * 5 + x)] = 0.1f * static_cast<float>(x) + 0.05f * static_cast<float>(z);
  ASSERT_TRUE(data->SetHeights(h));
  auto* go = engine::GameObject::Create("Terrain");
  go->transform().setPosition({-20, 1, -20});
  go->setLayer(10);
  auto* terrain = go->AddComponent<engine::Terrain>();
  terrain->terrainData = data;
  go->AddComponent<engine::TerrainCollider>();
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{-17, 0, 13}, Vector3{11.5f, 0, -3.2f}, Vector3{19, 0, 19}}) {
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({p.x, 50, p.z}, {0, -1, 0}, hit)) << p.x << "," << p.z;
    EXPECT_NEAR(hit.point.y, terrain->SampleHeight(p), 1e-3f) << p.x << "," << p.z;
    EXPECT_EQ(hit.collider->objectName(), "Terrain");
  }
  EXPECT_NEAR(terrain->SampleHeight({20, 0, 20}), 1.f + 10.f * (0.4f + 0.2f), 1e-4f);
}

TEST_F(QueriesTest, SphereCastAndOverlapSeeBodiesAndTriggersAsAsked) {
  Box("Wall", {0, 0, 10}, {4, 4, 1}, 0.f);
  auto* zone = Box("Zone", {5, 0, 0}, {2, 2, 2}, 0.f);
  zone->GetComponent<engine::Collider>()->setIsTrigger(true);
  engine::RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({1.8f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100.f));
  EXPECT_EQ(hit.collider->objectName(), "Wall");
  EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);  // the sphere's front reaches the face at z = 9.5
  auto near = Physics::OverlapSphere({5, 0, 0}, 0.5f, Physics::AllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->objectName(), "Zone");
  EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.5f, Physics::AllLayers, QueryTriggerInteraction::Ignore).empty());
}

}  // namespace
