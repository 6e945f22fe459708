// A fast hull stopped on a contact point found just before it touched: the hit is reported in the step
// that stopped it, with the approach speed and that step's impulse, wherever the last step before the
// wall left the gap.
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Primitives.h"

namespace {

using namespace physics_test;

using FastContactsTest = crumple_test::RuntimeTest;

TEST_F(FastContactsTest, AHitIsReportedAtItsApproachSpeedWhateverTheLastGap) {
  // 25 m/s is 0.5 m per step; the gap left before the wall's face at the step of the hit (at 0.025 m
  // Bullet stops the hull on a point that is still apart).
  for (float gap : {0.012f, 0.025f, 0.04f}) {
    Box("Wall", {5, 0, 0}, {1, 10, 10}, 0.f);
    auto* hull = engine::GameObject::Create("Fast");
    hull->transform().setPosition({4.5f - 0.5f - gap - 4 * 0.5f, 0, 0});
    hull->AddComponent<engine::MeshCollider>()->setSharedMesh(engine::Primitives::Box({1, 1, 1}));
    auto* rb = hull->AddComponent<engine::Rigidbody>();
    rb->setMass(100.f);
    rb->setUseGravity(false);
    rb->setVelocity({25, 0, 0});
    auto* log = hull->AddComponent<Recorder>();
    Vector3 before{0.f};
    for (int i = 0; i < 10 && log->Count("CollisionEnter") == 0; ++i) {
      before = rb->velocity();
      Step();
    }
    const auto* e = log->First("CollisionEnter");
    ASSERT_NE(e, nullptr) << gap;
    EXPECT_NEAR(e->collision.relativeVelocity.x, -25.f, 0.05f) << gap;
    const float dp = (rb->velocity().x - before.x) * rb->mass();
    EXPECT_LT(dp, -1000.f) << gap << ": reported in the step that stopped it";
    EXPECT_NEAR(e->collision.impulse.x, dp, 0.02f * std::abs(dp)) << gap;
    engine::Object::DestroyImmediate(hull);
    engine::Object::DestroyImmediate(engine::GameObject::Find("Wall"));
  }
}

}  // namespace
