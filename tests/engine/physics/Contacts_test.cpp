// Contacts and triggers as the gameplay code sees them: normals into the receiving body, relative
// velocity taken before the solve, impulse equal to the change of momentum, child colliders reported
// to their body, layers, triggers once per pair.
#include <gtest/gtest.h>

#include "engine/assets/ProjectSettings.h"
#include "PhysicsScene.h"

namespace {

using namespace physics_test;

class ContactsTest : public crumple_test::RuntimeTest {
 protected:
  void TearDown() override {
    engine::ProjectSettings::Get().Reset();
    RuntimeTest::TearDown();
  }
};

TEST_F(ContactsTest, BodyDrivenIntoAWallSeesNormalIntoItAndApproachVelocityBackAtIt) {
  auto* wall = Box("Wall", {5, 0, 0}, {1, 10, 10}, 0.f);
  auto* wallLog = wall->AddComponent<Recorder>();
  auto* car = Box("Car", {0, 0, 0}, {1, 1, 1}, 2.f);
  auto* rb = BodyOf(car);
  rb->setUseGravity(false);
  auto* log = car->AddComponent<Recorder>();
  rb->setVelocity({10, 0, 0});
  Vector3 before{0.f};
  for (int i = 0; i < 40 && log->Count("CollisionEnter") == 0; ++i) {
    before = rb->velocity();
    Step();
  }
  const auto* e = log->First("CollisionEnter");
  ASSERT_NE(e, nullptr);
  const engine::Collision& c = e->collision;
  EXPECT_EQ(e->other, "Wall");
  EXPECT_FALSE(c.rigidbody);  // the wall is static
  EXPECT_EQ(c.gameObject.get(), wall);
  ASSERT_GT(c.contactCount(), 0);
  for (const auto& p : c.contacts) {
    EXPECT_NEAR(p.normal.x, -1.f, 1e-3f);  // out of the wall, into the car
    EXPECT_EQ(p.thisCollider.get(), car->GetComponent<engine::Collider>());
    EXPECT_EQ(p.otherCollider.get(), wall->GetComponent<engine::Collider>());
  }
  EXPECT_NEAR(c.relativeVelocity.x, -10.f, 1e-3f);  // points back at the car, approach speed
  // Impulse matches the change of momentum of the step.
  Vector3 dp = (rb->velocity() - before) * rb->mass();
  EXPECT_LT(engine::Vec3::Distance(c.impulse, dp), 0.02f * engine::Vec3::Magnitude(dp) + 1e-3f);
  EXPECT_LT(c.impulse.x, 0.f);
  // The wall's side sees the mirror image.
  const auto* w = wallLog->First("CollisionEnter");
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->collision.relativeVelocity.x, 10.f, 1e-3f);
  EXPECT_NEAR(w->collision.contacts.front().normal.x, 1.f, 1e-3f);
  EXPECT_LT(engine::Vec3::Distance(w->collision.impulse, -c.impulse), 1e-4f);
}

TEST_F(ContactsTest, EnterStayExitInOrderAndChildCollidersReportToTheirBody) {
  Floor();
  auto* body = Box("Body", {0, 3, 0}, {1, 0.2f, 1}, 1.f);
  auto* foot = Box("Foot", {0, 2.7f, 0}, {0.4f, 0.4f, 0.4f}, 0.f, engine::Quat::identity, body);
  auto* log = body->AddComponent<Recorder>();
  auto* footLog = foot->AddComponent<Recorder>();
  footLog->setEnabled(false);
  auto* disabled = body->AddComponent<Recorder>();
  disabled->setEnabled(false);  // callbacks reach disabled components too
  Steps(100);
  ASSERT_EQ(log->Count("CollisionEnter"), 1);
  EXPECT_EQ(disabled->Count("CollisionEnter"), 1);
  EXPECT_EQ(footLog->events.size(), 0u);  // the child's object is not the body's
  const auto* e = log->First("CollisionEnter");
  EXPECT_EQ(e->collision.contacts.front().thisCollider.get(), foot->GetComponent<engine::Collider>());
  EXPECT_GT(log->Count("CollisionStay"), 0);
  EXPECT_EQ(log->Count("CollisionExit"), 0);
  // Lift it off: one exit.
  BodyOf(body)->setVelocity({0, 5, 0});
  Steps(10);
  EXPECT_EQ(log->Count("CollisionExit"), 1);
  EXPECT_EQ(log->Count("CollisionEnter"), 1);
  EXPECT_EQ(log->Last("CollisionExit")->collision.contactCount(), 0);
}

TEST_F(ContactsTest, InactiveObjectsGetNoCallbacks) {
  Floor();
  auto* body = Box("Body", {0, 0.6f, 0}, {1, 1, 1}, 1.f);
  auto* child = engine::GameObject::Create("Child");
  child->transform().SetParent(&body->transform());
  auto* log = body->AddComponent<Recorder>();
  Steps(20);
  ASSERT_GT(log->events.size(), 0u);
  body->SetActive(false);
  log->events.clear();
  Steps(5);
  EXPECT_EQ(log->events.size(), 0u);
}

TEST_F(ContactsTest, LayersThatDoNotCollidePassThrough) {
  auto& ps = engine::ProjectSettings::Get();
  ps.SetLayersCollide(0, 14, false);
  Floor();
  auto* debris = Box("Debris", {0, 2, 0}, {1, 1, 1}, 1.f);
  debris->setLayer(14);
  auto* prop = Box("Prop", {3, 2, 0}, {1, 1, 1}, 1.f);
  prop->setLayer(13);
  Steps(60);
  EXPECT_LT(debris->transform().position().y, -1.f);  // fell through the floor
  EXPECT_NEAR(prop->transform().position().y, 0.5f, 0.02f);
  // Changing the layer at run time takes effect.
  prop->setLayer(14);
  BodyOf(prop)->WakeUp();
  Steps(30);
  EXPECT_LT(prop->transform().position().y, 0.f);
}

TEST_F(ContactsTest, TriggerReportsEnterAndExitOnceToBothSides) {
  auto* zone = Box("Zone", {5, 0, 0}, {2, 2, 2}, 0.f);
  zone->GetComponent<engine::Collider>()->setIsTrigger(true);
  auto* zoneLog = zone->AddComponent<Recorder>();
  auto* ball = engine::GameObject::Create("Ball");
  ball->AddComponent<engine::SphereCollider>()->setRadius(0.3f);
  auto* rb = ball->AddComponent<engine::Rigidbody>();
  rb->setUseGravity(false);
  auto* ballLog = ball->AddComponent<Recorder>();
  rb->setVelocity({5, 0, 0});
  Steps(150);  // 3 s: through the zone and out
  EXPECT_EQ(zoneLog->Count("TriggerEnter", "Ball"), 1);
  EXPECT_EQ(zoneLog->Count("TriggerExit", "Ball"), 1);
  EXPECT_EQ(ballLog->Count("TriggerEnter", "Zone"), 1);
  EXPECT_EQ(ballLog->Count("TriggerExit", "Zone"), 1);
  EXPECT_GT(ballLog->Count("TriggerStay", "Zone"), 5);
  // Stays come once per step between enter and exit.
  int stays = ballLog->Count("TriggerStay", "Zone");
  EXPECT_EQ(stays, zoneLog->Count("TriggerStay", "Ball"));
  EXPECT_GT(ball->transform().position().x, 10.f);  // a trigger does not stop anything
  EXPECT_EQ(ballLog->Count("CollisionEnter"), 0);
}

TEST_F(ContactsTest, TriggerRidingOnABodyReportsToTheBodyAndThePartItIsOn) {
  auto* post = Box("Post", {0, 0, 6}, {1, 2, 1}, 0.f);
  auto* postLog = post->AddComponent<Recorder>();
  auto* car = Box("Car", {0, 0, 0}, {1, 1, 2}, 100.f);
  BodyOf(car)->setUseGravity(false);
  auto* sensor = Box("Sensor", {0, 0, 1.5f}, {0.5f, 0.5f, 1}, 0.f, engine::Quat::identity, car);
  sensor->GetComponent<engine::Collider>()->setIsTrigger(true);
  EXPECT_EQ(sensor->GetComponent<engine::Collider>()->attachedRigidbody(), BodyOf(car));
  auto* carLog = car->AddComponent<Recorder>();
  auto* sensorLog = sensor->AddComponent<Recorder>();
  BodyOf(car)->setVelocity({0, 0, 2});
  Steps(150);  // the sensor reaches the post (face at z = 5.5) about 0.5 s before the car's own box does
  EXPECT_EQ(sensorLog->Count("TriggerEnter", "Post"), 1);
  EXPECT_EQ(carLog->Count("TriggerEnter", "Post"), 1);
  EXPECT_EQ(postLog->Count("TriggerEnter", "Sensor"), 1);
  EXPECT_EQ(carLog->Count("CollisionEnter", "Post"), 1);  // then the body itself hits it
}

TEST_F(ContactsTest, DestroyingOneSideEndsTheContactForTheOther) {
  Floor();
  auto* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1.f);
  auto* crate = Box("Crate", {0, 1.5f, 0}, {1, 1, 1}, 1.f);
  auto* log = box->AddComponent<Recorder>();
  Steps(10);
  ASSERT_EQ(log->Count("CollisionEnter", "Crate"), 1);
  engine::Object::Destroy(crate);
  Steps(3);
  EXPECT_EQ(log->Count("CollisionExit", "Crate") + log->Count("CollisionExit", "?"), 1);
  EXPECT_EQ(engine::PhysicsWorld::Get().bodyCount(), 1);
}

TEST_F(ContactsTest, StaticTriggerIgnoresStaticColliders) {
  auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0.f);
  zone->GetComponent<engine::Collider>()->setIsTrigger(true);
  auto* log = zone->AddComponent<Recorder>();
  Box("Wall", {0.5f, 0, 0}, {1, 1, 1}, 0.f);
  Steps(5);
  EXPECT_EQ(log->events.size(), 0u);
}

}  // namespace
