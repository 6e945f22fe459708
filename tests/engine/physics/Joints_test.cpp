// Joints: a hinge's angle, limits and spring, breaking at its force, a configurable joint holding and
// tightening its linear limit, joints added at run time between moving bodies.
#include <gtest/gtest.h>

#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "PhysicsScene.h"

namespace {

using namespace physics_test;

class JointsTest : public crumple_test::RuntimeTest {};

/// A 10 kg box hanging 1 m below a world anchor on a hinge about x.
engine::HingeJoint* Pendulum(engine::GameObject*& box) {
  box = Box("Bob", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, 10.f);
  auto* hinge = box->AddComponent<engine::HingeJoint>();
  hinge->anchor = {0, 1, 0};
  hinge->axis = {1, 0, 0};
  return hinge;
}

TEST_F(JointsTest, HingeHoldsItsLoadAndBreaksAboveItsBreakForce) {
  engine::GameObject* box = nullptr;
  auto* hinge = Pendulum(box);
  hinge->breakForce = 150.f;  // holds the weight, 98 N
  auto* log = box->AddComponent<Recorder>();
  Steps(50);
  EXPECT_NEAR(box->transform().position().y, 5.f, 0.01f);
  EXPECT_NEAR(hinge->currentForce().y, 98.1f, 2.f);
  EXPECT_EQ(log->Count("JointBreak"), 0);
  engine::Ref<engine::HingeJoint> ref(hinge);
  for (int i = 0; i < 5 && ref; ++i) {
    BodyOf(box)->AddForce({0, -100, 0});  // now 198 N on the hinge
    Step();
  }
  EXPECT_FALSE(ref);  // removed
  ASSERT_EQ(log->Count("JointBreak"), 1);
  EXPECT_GT(log->breakForce, 150.f);
  EXPECT_LT(log->breakForce, 230.f);
  Steps(20);
  EXPECT_LT(box->transform().position().y, 4.5f);  // falling freely
}

TEST_F(JointsTest, HingeAngleFollowsTheBodyLimitsStopItAndTheSpringPullsIt) {
  // A door hinged on its front edge about the vertical axis.
  auto* door = Box("Door", {0, 5, 0}, {0.1f, 1.f, 1.2f}, 20.f);
  auto* rb = BodyOf(door);
  rb->setUseGravity(false);
  auto* hinge = door->AddComponent<engine::HingeJoint>();
  hinge->anchor = {0, 0, 0.6f};
  hinge->axis = {0, 1, 0};
  Step();
  EXPECT_NEAR(hinge->angle(), 0.f, 0.1f);
  // Swing it about +y (a rigid rotation about the hinge): a positive rotation gives a positive angle.
  rb->setAngularVelocity({0, 1, 0});
  rb->setVelocity({-0.6f, 0, 0});
  Steps(10);
  EXPECT_NEAR(hinge->angle(), 0.2f * engine::Mathf::Rad2Deg, 0.5f);
  EXPECT_NEAR(hinge->velocity(), engine::Mathf::Rad2Deg, 1.f);
  EXPECT_GT(door->transform().forward().x, 0.15f);  // turned toward the right, as a positive yaw does
  // Limits [-5°, 30°]: it stops at the upper one.
  hinge->useLimits = true;
  hinge->limits.min = -5.f;
  hinge->limits.max = 30.f;
  Steps(50);
  EXPECT_NEAR(hinge->angle(), 30.f, 0.5f);
  EXPECT_NEAR(hinge->velocity(), 0.f, 1.f);
  // A spring to −20°.
  hinge->useLimits = false;
  hinge->useSpring = true;
  hinge->spring = {200.f, 40.f, -20.f};
  Steps(250);
  EXPECT_NEAR(hinge->angle(), -20.f, 0.5f);
  // Anchored in place all along.
  EXPECT_LT(engine::Vec3::Distance(door->transform().TransformPoint(hinge->anchor), {0, 5, 0.6f}), 0.01f);
}

TEST_F(JointsTest, HingeAddedBetweenTwoMovingBodiesKeepsThemTogether) {
  // A door coming loose on a moving car: hinge to the car, no collision between them.
  auto* car = Box("Car", {0, 5, 0}, {2, 1, 4}, 1000.f);
  auto* carRb = BodyOf(car);
  carRb->setUseGravity(false);
  carRb->setVelocity({0, 0, 10});
  auto* door = Box("Door", {1.1f, 5, 0}, {0.2f, 1, 1.2f}, 20.f);
  auto* doorRb = BodyOf(door);
  doorRb->setUseGravity(false);
  doorRb->setVelocity({0, 0, 10});
  Step();
  auto* hinge = door->AddComponent<engine::HingeJoint>();
  hinge->autoConfigureConnectedAnchor = false;
  hinge->setConnectedBody(carRb);
  hinge->anchor = {0, 0, 0.6f};
  hinge->axis = {0, 1, 0};
  hinge->connectedAnchor = {1.1f, 0, 0.6f};
  hinge->useLimits = true;
  hinge->limits = {0.f, 80.f};
  Steps(50);
  Vector3 a = door->transform().TransformPoint(hinge->anchor);
  Vector3 b = car->transform().TransformPoint(hinge->connectedAnchor);
  EXPECT_LT(engine::Vec3::Distance(a, b), 0.01f);
  EXPECT_NEAR(doorRb->velocity().z, 10.f, 0.1f);
  EXPECT_EQ(engine::PhysicsWorld::Get().jointCount(), 1);
}

TEST_F(JointsTest, AJointWhoseBodyGoesAwayStopsAndComesBack) {
  auto* frame = Box("Frame", {0, 5, 0}, {0.2f, 1, 0.2f}, 50.f);
  BodyOf(frame)->setIsKinematic(true);
  auto* door = Box("Door", {0, 5, 0.7f}, {0.1f, 1, 1.2f}, 20.f);
  auto* hinge = door->AddComponent<engine::HingeJoint>();
  hinge->setConnectedBody(BodyOf(frame));
  hinge->anchor = {0, 0, -0.6f};
  hinge->axis = {0, 1, 0};
  Steps(5);
  EXPECT_EQ(engine::PhysicsWorld::Get().jointCount(), 1);
  frame->SetActive(false);  // out of the world: the hinge cannot hold
  Steps(5);
  EXPECT_EQ(engine::PhysicsWorld::Get().jointCount(), 0);
  frame->SetActive(true);
  Step();
  EXPECT_EQ(engine::PhysicsWorld::Get().jointCount(), 1);
  engine::Object::Destroy(frame);
  Steps(10);  // a destroyed connected body leaves the joint inactive, and the door falls
  EXPECT_EQ(engine::PhysicsWorld::Get().jointCount(), 0);
  EXPECT_LT(door->transform().position().y, 4.9f);
}

TEST_F(JointsTest, ConfigurableJointHoldsItsLinearLimitAndClosesIt) {
  auto* anchorBody = Box("Hitch", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 100.f);
  BodyOf(anchorBody)->setIsKinematic(true);
  auto* trailer = Box("Trailer", {0, 5, -1.5f}, {0.5f, 0.5f, 0.5f}, 50.f);
  auto* joint = trailer->AddComponent<engine::ConfigurableJoint>();
  joint->autoConfigureConnectedAnchor = false;
  joint->setConnectedBody(BodyOf(anchorBody));
  joint->anchor = {0, 0, 0};
  joint->connectedAnchor = {0, 0, 0};
  joint->xMotion = joint->yMotion = joint->zMotion = engine::ConfigurableJointMotion::Limited;
  joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = engine::ConfigurableJointMotion::Free;
  joint->linearLimit.limit = 1.5f;
  Steps(100);
  // Gravity pulls it down until the y limit holds it.
  Vector3 d = trailer->transform().position() - anchorBody->transform().position();
  EXPECT_NEAR(d.y, -1.5f, 0.03f);
  EXPECT_GE(d.y, -1.55f);
  // Tighten the limit over time, as a trailer does when it hitches.
  joint->linearLimitSpring.spring = 1e7f;
  for (int i = 0; i < 200; ++i) {
    joint->linearLimit.limit = joint->linearLimit.limit >= 0.01f ? engine::Mathf::Lerp(joint->linearLimit.limit, 0.f, 0.1f) : 0.f;
    Step();
  }
  EXPECT_EQ(joint->linearLimit.limit, 0.f);
  d = trailer->transform().position() - anchorBody->transform().position();
  EXPECT_LT(engine::Vec3::Magnitude(d), 0.02f);
}

TEST_F(JointsTest, LockedAngularAxesKeepTheRestOrientation) {
  auto* base = Box("Base", {0, 5, 0}, {1, 1, 1}, 0.f);
  (void)base;
  auto* arm = Box("Arm", {0, 5, 2}, {0.2f, 0.2f, 2}, 5.f, engine::Quat::Euler(0, 30, 0));
  auto* joint = arm->AddComponent<engine::ConfigurableJoint>();
  joint->anchor = {0, 0, -1};
  joint->xMotion = joint->yMotion = joint->zMotion = engine::ConfigurableJointMotion::Locked;
  joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = engine::ConfigurableJointMotion::Locked;
  Steps(100);
  EXPECT_GT(engine::Quat::Dot(arm->transform().rotation(), engine::Quat::Euler(0, 30, 0)), 0.9995f);
  EXPECT_NEAR(arm->transform().position().y, 5.f, 0.02f);
}

}  // namespace
