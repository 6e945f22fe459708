// Detachable parts: the attached → loose → detached state machine, what coming loose does to the two
// bodies, the hinge it gets, and the ways it falls off.
#include <gtest/gtest.h>

#include <vector>

#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "support/Fixture.h"
#include "vehicles/VehicleController.h"

namespace {

using engine::Vector3;
using kit::DetachableObject;

// Builds a car with one hinged door and takes the door from attached to loose to detached, by
// hits, by direct calls or by physics steps. Build wires up the objects and leaves pointers to
// them in the fixture, where the tests change settings before the first Step or before loosening
// the door. Once loose, the door has its own body and hinge, and it drops when the hinge breaks,
// is pulled too far or was never made. The last two tests follow the effects on a window in the
// door and on the vehicle's collision event.
class PartTest : public crumple_test::RuntimeTest {
 protected:
  /// A 1000 kg body ("Car", a 2 × 1 × 4 m box, no gravity unless asked) with a door below it at
  /// (-1, 0.5, 1): a 0.1 × 0.8 × 1 m box collider (off while attached) and a hinge at its front edge
  /// about y.
  DetachableObject* Build(float looseForce = 1.f, bool gravity = false) {
    car = engine::GameObject::Create("Car");
    // The car stays inactive until the door is configured, so the components wake with their final
    // values.
    car->SetActive(false);
    body = car->AddComponent<engine::Rigidbody>();
    body->setMass(1000.f);
    body->setUseGravity(gravity);
    car->AddComponent<engine::BoxCollider>()->setSize({2, 1, 4});
    vehicle = car->AddComponent<kit::VehicleController>();
    door = engine::GameObject::Create("Door");
    door->transform().SetParent(&car->transform(), false);
    door->transform().setLocalPosition({-1.05f, 0.5f, 1.f});
    auto* box = door->AddComponent<engine::BoxCollider>();
    box->setSize({0.1f, 0.8f, 1.f});
    // Shifted back by half its length, the box spans z from -1 to 0 in the door's frame, which
    // puts the door's origin on the front edge where the hinge sits.
    box->setCenter({0, 0, -0.5f});
    box->setEnabled(false);
    auto* part = door->AddComponent<DetachableObject>();
    part->Mass = 20.f;
    part->LooseForce = looseForce;
    // High enough that ordinary loads don't break the hinge; the break test lowers it.
    part->BreakForce = 1e9f;
    kit::PartJoint j;
    j.hingeAxis = {0, 1, 0};
    j.useLimits = true;
    j.maxLimit = 75.f;
    part->Joints = {j};
    car->SetActive(true);
    return part;
  }

  engine::GameObject* car = nullptr;
  engine::GameObject* door = nullptr;
  engine::Rigidbody* body = nullptr;
  kit::VehicleController* vehicle = nullptr;
};

TEST_F(PartTest, StrengthAccumulatesOrIsJudgedPerHit) {
  struct Case {
    const char* what;
    float looseForce;
    bool accumulate;
    std::vector<float> hits;
    int looseAfter;  // hit number that makes it loose, 0 for never
  };
  // Accumulating: 1 - 0.4 - 0.4 - 0.3 = -0.1, so the third hit loosens the part. Judged singly,
  // 0.99 is too weak and exactly 1 is enough. A negative strength rules out loosening by hits.
  const Case cases[] = {
      {"accumulating", 1.f, true, {0.4f, 0.4f, 0.3f}, 3},
      {"single hits below", 1.f, false, {0.4f, 0.4f, 0.3f, 0.99f}, 0},
      {"single hit at the strength", 1.f, false, {0.4f, 1.f}, 2},
      {"never from hits", -1.f, true, {5.f, 50.f, 500.f}, 0},
  };
  for (const Case& c : cases) {
    DetachableObject* part = Build(c.looseForce);
    part->UseLoseHealth = c.accumulate;
    Step();
    int looseAt = 0;
    for (size_t i = 0; i < c.hits.size(); ++i) {
      part->SetDamageForce(c.hits[i]);
      // Keeps only the first hit that left the part loose, counted from 1 so that 0 can mean
      // never.
      if (part->IsLoose() && !looseAt) looseAt = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(looseAt, c.looseAfter) << c.what;
    if (c.accumulate && c.looseAfter) {
      EXPECT_NEAR(part->LooseHealth, -0.1f, 1e-6f) << c.what;
    }
    float health = part->LooseHealth;
    // In the "single hits below" case this hit is the one that loosens the part, and LooseHealth
    // must still not change: hits judged singly don't draw on it.
    part->SetDamageForce(10.f);
    if (part->IsLoose()) {
      EXPECT_EQ(part->LooseHealth, health) << "a loose part ignores hits";
    }
    engine::Object::DestroyImmediate(car);
  }
}

TEST_F(PartTest, ComingLooseMakesABodyHingedWhereThePartWasAndLightensTheCar) {
  DetachableObject* part = Build();
  Step();
  EXPECT_FALSE(door->GetComponent<engine::Rigidbody>()) << "attached: no body of its own";
  EXPECT_FALSE(door->GetComponent<engine::BoxCollider>()->enabled());
  // The car drives forward at 20 m/s and turns at 1 rad/s when the door comes loose.
  body->setVelocity({0, 0, 20});
  body->setAngularVelocity({0, 1, 0});
  // Taken before the hit, while the car still has its full mass. With the centre of mass at the
  // car's origin, the turn adds (1, 0, 1.05) to the forward 20 m/s, giving (1, 0, 21.05).
  Vector3 expected = body->GetPointVelocity(door->transform().position());
  part->SetDamageForce(2.f);
  ASSERT_TRUE(part->IsLoose());
  engine::Rigidbody* rb = part->RB.get();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 20.f);
  EXPECT_TRUE(engine::Vec3::Equal(rb->velocity(), expected)) << "moves with the car, not from rest";
  EXPECT_TRUE(engine::Vec3::Equal(rb->angularVelocity(), {0, 1, 0}));
  EXPECT_EQ(body->mass(), 980.f);
  EXPECT_TRUE(door->GetComponent<engine::BoxCollider>()->enabled());
  engine::HingeJoint* h = part->Hinge();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->connectedBody(), body);
  // With automatic configuration on, the engine would work out the connected anchor itself instead
  // of using the part's initial position.
  EXPECT_FALSE(h->autoConfigureConnectedAnchor);
  EXPECT_TRUE(engine::Vec3::Equal(h->connectedAnchor, part->InitialPos()));
  EXPECT_EQ(h->axis, Vector3(0, 1, 0));
  EXPECT_TRUE(h->useLimits);
  EXPECT_EQ(h->limits.max, 75.f);
  EXPECT_EQ(h->breakTorque, engine::Mathf::Infinity);
  EXPECT_FALSE(h->enableCollision);
  // Stays lighter after the part falls off.
  part->OnJointBreak(1.f);
  EXPECT_TRUE(part->IsDetached());
  EXPECT_EQ(body->mass(), 980.f);
}

TEST_F(PartTest, LooseFromTheStartWithoutJointsFallsOffAtItsFirstFrame) {
  DetachableObject* part = Build(0.f);
  // Must come before the first Step, or the part would get a hinge from this entry and hang on it.
  part->Joints.clear();
  part->SetNewLayerAfterDetach = true;
  part->LayerAfterDetach.value = 14;
  Step();
  EXPECT_TRUE(part->IsLoose());
  EXPECT_TRUE(part->IsDetached()) << "no hinge: the frame's update drops it";
  EXPECT_EQ(door->transform().parent(), nullptr);
  EXPECT_EQ(door->layer(), 14);
  EXPECT_FALSE(part->enabled());
}

TEST_F(PartTest, AHingePointTornMoreThanHalfAMetreAwayDropsThePart) {
  DetachableObject* part = Build();
  Step();
  part->SetAsLoose();
  Step();
  ASSERT_FALSE(part->IsDetached());
  // Pulled 0.4 m: still hangs. 0.6 m: falls off, though the hinge never reached its break force.
  Vector3 start = door->transform().position();
  // Both moves are measured from start, so they don't add up. Update is called directly because a
  // physics step in between would let the hinge pull the door back.
  door->transform().setPosition(start + Vector3(-0.4f, 0, 0));
  part->Update();
  EXPECT_FALSE(part->IsDetached());
  door->transform().setPosition(start + Vector3(-0.6f, 0, 0));
  part->Update();
  EXPECT_TRUE(part->IsDetached());
  EXPECT_EQ(door->transform().parent(), nullptr);
  Step();
  EXPECT_EQ(part->Hinge(), nullptr) << "the torn hinge is removed";
  float y = door->transform().position().y;
  body->setUseGravity(false);
  door->GetComponent<engine::Rigidbody>()->setUseGravity(true);
  // 25 steps of 0.02 s are half a second, in which a free fall covers about 1.2 m, well past the
  // 0.5 m asked for.
  Steps(25);
  EXPECT_LT(door->transform().position().y, y - 0.5f) << "it falls freely";
}

TEST_F(PartTest, TheHingeBreaksAboveItsBreakForce) {
  DetachableObject* part = Build(1.f, true);
  // Set before the part comes loose, so that the hinge is created with this limit.
  part->BreakForce = 50.f;  // a 20 kg door weighs 196 N
  auto* floor = engine::GameObject::Create("Floor");
  floor->transform().setPosition({0, -10.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->setSize({50, 1, 50});
  Step();
  // Held in place, the car makes the hinge carry the door's weight. If both fell together, the
  // hinge would bear almost no load.
  body->setIsKinematic(true);
  part->SetAsLoose();
  Steps(3);
  EXPECT_TRUE(part->IsDetached());
  EXPECT_FALSE(part->enabled());
  EXPECT_EQ(part->Hinge(), nullptr);
}

TEST_F(PartTest, AWindowOnALoosenedDoorBreaksOnTheNextFrame) {
  DetachableObject* part = Build();
  auto* windowObject = engine::GameObject::Create("Window");
  windowObject->SetActive(false);
  windowObject->transform().SetParent(&door->transform(), false);
  windowObject->AddComponent<engine::MeshRenderer>();
  auto* glass = windowObject->AddComponent<kit::GlassDO>();
  windowObject->SetActive(true);
  int deaths = 0;
  glass->OnDeathAction.Add([&] { ++deaths; });
  Step();
  // 5 exceeds the door's strength of 1, so the door comes loose at once, while the glass reacts
  // only in the following Step.
  part->SetDamageForce(5.f);
  EXPECT_FALSE(glass->IsDead()) << "not within the hit itself";
  Step();
  EXPECT_TRUE(glass->IsDead());
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(windowObject->GetComponent<engine::MeshRenderer>()->enabled()) << "no broken material: it vanishes";
}

TEST_F(PartTest, ALoosePartForwardsItsBeginningContactsToTheVehicle) {
  DetachableObject* part = Build();
  auto* ctl = car->AddComponent<kit::VehicleDamageController>();
  ctl->DamageDistanceCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
  // Keeps the block's impact from moving the car.
  body->setIsKinematic(true);
  auto* doorBox = door->GetComponent<engine::BoxCollider>();
  int fromDoor = 0;
  vehicle->CollisionAction.Add([&](kit::VehicleController*, const engine::Collision& c) {
    // Counts only contacts on the door's own box, since the car's body box may report through the
    // same event.
    if (!c.contacts.empty() && c.contacts[0].thisCollider.get() == doorBox) ++fromDoor;
  });
  // A 50 kg block slides at the door's outer face from the side at 5 m/s.
  auto* block = engine::GameObject::Create("Block");
  // The block's near face is at x = -1.4 and the door's outer face at -1.1. The 0.3 m gap keeps
  // them apart during the first ten steps and closes in about 0.06 s at 5 m/s.
  block->transform().setPosition({-1.6f, 0.5f, 0.5f});
  block->AddComponent<engine::BoxCollider>()->setSize({0.4f, 0.4f, 0.4f});
  auto* blockBody = block->AddComponent<engine::Rigidbody>();
  blockBody->setMass(50.f);
  blockBody->setUseGravity(false);
  Steps(10);
  ASSERT_EQ(fromDoor, 0) << "attached: the door has no contacts of its own";
  part->SetAsLoose();
  blockBody->setVelocity({5, 0, 0});
  // Stops at the first step that reports the door, with 20 steps (0.4 s) as the limit if no
  // contact comes.
  for (int i = 0; i < 20 && !fromDoor; ++i) Step();
  EXPECT_EQ(fromDoor, 1);
  EXPECT_GT(ctl->LastHitTime, 0.f) << "the deformation controller took the contact";
}

}  // namespace
