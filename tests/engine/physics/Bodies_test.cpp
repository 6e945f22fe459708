// Rigid bodies on a fixed clock: resting, forces, activation, bodies added and removed mid-game,
// kinematic motion, mass properties and determinism.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "PhysicsScene.h"

namespace {

using namespace physics_test;
using engine::ForceMode;

class BodiesTest : public crumple_test::RuntimeTest {};

TEST_F(BodiesTest, DroppedBoxComesToRestOnTheFloor) {
  Floor();
  auto* box = Box("Box", {0, 2, 0}, {1, 1, 1}, 1.f, engine::Quat::Euler(10, 20, 5));
  Steps(250);  // 5 s
  auto* rb = BodyOf(box);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.01f);
  EXPECT_LT(engine::Vec3::Magnitude(rb->velocity()), 1e-3f);
  // Resting on a face: the box's up axis is one of its own axes turned vertical.
  Vector3 up = box->transform().up(), right = box->transform().right(), fwd = box->transform().forward();
  float best = std::max({std::abs(up.y), std::abs(right.y), std::abs(fwd.y)});
  EXPECT_NEAR(best, 1.f, 1e-3f);
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_FALSE(box->transform().hasChanged);
}

TEST_F(BodiesTest, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // after one 0.02 s step, mass 2 kg, argument 10
  } cases[] = {{ForceMode::Force, 10.f / 2.f * 0.02f},
               {ForceMode::Acceleration, 10.f * 0.02f},
               {ForceMode::Impulse, 10.f / 2.f},
               {ForceMode::VelocityChange, 10.f}};
  float x = 0.f;
  for (const auto& c : cases) {
    auto* go = Box("B", {x, 10, 0}, {1, 1, 1}, 2.f);
    x += 5.f;
    auto* rb = BodyOf(go);
    rb->setUseGravity(false);
    Step();
    rb->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
  }
}

TEST_F(BodiesTest, ForceAtAnOffsetSpinsAndPointVelocityFollows) {
  auto* go = Box("B", {0, 10, 0}, {1, 1, 1}, 1.f);
  auto* rb = BodyOf(go);
  rb->setUseGravity(false);
  Step();
  rb->AddForceAtPosition({0, 0, 1}, {0.5f, 10, 0}, ForceMode::Impulse);  // push the right side forward
  EXPECT_NEAR(rb->velocity().z, 1.f, 1e-4f);
  EXPECT_LT(rb->angularVelocity().y, 0.f);  // turns left: the right side goes forward
  Vector3 w = rb->angularVelocity();
  Vector3 p{0.f, 10.f, 1.f};
  Vector3 expected = rb->velocity() + engine::Vec3::Cross(w, p - rb->worldCenterOfMass());
  EXPECT_LT(engine::Vec3::Distance(rb->GetPointVelocity(p), expected), 1e-5f);
}

TEST_F(BodiesTest, DeactivatedBodyLeavesTheWorldAndReturnsWithItsVelocity) {
  auto* go = Box("B", {0, 10, 0}, {1, 1, 1}, 1.f);
  auto* rb = BodyOf(go);
  rb->setUseGravity(false);
  rb->setVelocity({3, 0, 1});
  rb->setAngularVelocity({0, 2, 0});
  Step();
  auto& world = engine::PhysicsWorld::Get();
  EXPECT_EQ(world.bodyCount(), 1);
  go->SetActive(false);
  EXPECT_EQ(world.bodyCount(), 0);
  Vector3 where = go->transform().position();
  Steps(10);
  EXPECT_EQ(go->transform().position(), where);  // frozen while out of the world
  go->SetActive(true);
  EXPECT_NEAR(rb->velocity().x, 3.f, 1e-4f);
  EXPECT_NEAR(rb->angularVelocity().y, 2.f, 0.005f);  // angular drag 0.05 took its share of one step
  Step();
  EXPECT_NEAR(go->transform().position().x, where.x + 3.f * 0.02f, 1e-4f);
}

TEST_F(BodiesTest, BodyAddedBelowAnotherTakesItsCollidersAndMoves) {
  // A car-like body with a door: the door's collider belongs to the car until the door gets a body.
  auto* car = Box("Car", {0, 10, 0}, {2, 1, 4}, 1000.f);
  auto* door = Box("Door", {1.2f, 10, 0}, {0.2f, 1, 1}, 0.f, engine::Quat::identity, car);
  auto* carRb = BodyOf(car);
  carRb->setUseGravity(false);
  Step();
  EXPECT_EQ(door->GetComponent<engine::Collider>()->attachedRigidbody(), carRb);
  Vector3 comBefore = carRb->centerOfMass();
  EXPECT_GT(comBefore.x, 0.f);  // the door's volume pulls the centre toward it

  carRb->setVelocity({0, 0, 10});
  Step();
  auto* doorRb = door->AddComponent<engine::Rigidbody>();
  doorRb->setMass(20.f);
  doorRb->setUseGravity(false);
  doorRb->setVelocity(carRb->GetPointVelocity(door->transform().position()));
  carRb->setMass(carRb->mass() - 20.f);
  EXPECT_EQ(door->GetComponent<engine::Collider>()->attachedRigidbody(), doorRb);
  EXPECT_NEAR(carRb->centerOfMass().x, 0.f, 1e-4f);  // only the car's own box is left
  Step();
  EXPECT_NEAR(doorRb->velocity().z, 10.f, 1e-3f);
  door->transform().SetParent(nullptr);
  Steps(5);
  EXPECT_NEAR(door->transform().position().z, car->transform().position().z, 1e-3f);
  engine::Object::DestroyImmediate(doorRb);  // the collider falls back to the car's compound
  EXPECT_EQ(door->GetComponent<engine::Collider>()->attachedRigidbody(), nullptr);  // now a root: static
  Step();
  EXPECT_EQ(engine::PhysicsWorld::Get().bodyCount(), 1);
}

TEST_F(BodiesTest, KinematicBodyFollowsMovePositionAndPushesDynamicBodies) {
  Floor();
  auto* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 10.f);
  auto* prb = BodyOf(pusher);
  prb->setIsKinematic(true);
  auto* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1.f);
  for (int i = 0; i < 100; ++i) {
    prb->MovePosition({-2.f + 0.02f * static_cast<float>(i + 1), 0.5f, 0});
    Step();
  }
  EXPECT_NEAR(pusher->transform().position().x, 0.f, 1e-4f);
  EXPECT_GT(box->transform().position().x, 0.9f);  // pushed ahead of it
  EXPECT_NEAR(prb->velocity().x, 1.f, 1e-3f);      // Bullet derives the kinematic velocity from the move
}

TEST_F(BodiesTest, TransformMovedByUserCodeTeleportsTheBody) {
  auto* go = Box("B", {0, 10, 0}, {1, 1, 1}, 1.f);
  auto* rb = BodyOf(go);
  rb->setUseGravity(false);
  rb->setVelocity({1, 0, 0});
  Step();
  go->transform().setPosition({50, 10, 0});
  Step();
  EXPECT_NEAR(go->transform().position().x, 50.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);
}

TEST_F(BodiesTest, CentreOfMassCanBeSetAndTheObjectStaysPut) {
  auto* go = Box("B", {0, 10, 0}, {2, 1, 4}, 100.f);
  auto* rb = BodyOf(go);
  rb->setUseGravity(false);
  Step();
  EXPECT_NEAR(engine::Vec3::Magnitude(rb->centerOfMass()), 0.f, 1e-5f);
  // Box inertia: m(b² + c²)/12 about each axis.
  Vector3 I = rb->inertiaTensor();
  Vector3 expected{100.f * (1 + 16) / 12.f, 100.f * (4 + 16) / 12.f, 100.f * (4 + 1) / 12.f};
  // The principal axes may come out in another order; compare the sorted moments.
  std::array<float, 3> a{I.x, I.y, I.z}, b{expected.x, expected.y, expected.z};
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], b[i] * 0.01f);
  uint64_t version = rb->massVersion();
  rb->setCenterOfMass({0, -0.3f, 0.5f});
  EXPECT_GT(rb->massVersion(), version);
  Step();
  EXPECT_NEAR(go->transform().position().y, 10.f, 1e-5f);
  EXPECT_LT(engine::Vec3::Distance(rb->worldCenterOfMass(), {0, 9.7f, 0.5f}), 1e-4f);
}

TEST_F(BodiesTest, SameInputsGiveTheSameStateHash) {
  auto run = [this] {
    runtime.reset();
    SetUp();
    Floor();
    for (int i = 0; i < 5; ++i)
      Box("B" + std::to_string(i), {0.3f * static_cast<float>(i), 1.f + 1.2f * static_cast<float>(i), 0}, {1, 1, 1}, 1.f,
          engine::Quat::Euler(0, 17.f * static_cast<float>(i), 3));
    Steps(100);
    return runtime->StateHash();
  };
  uint64_t a = run();
  uint64_t b = run();
  EXPECT_EQ(a, b);
}

}  // namespace
