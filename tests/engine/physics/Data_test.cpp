// Physics components authored in data: a scene with every type loads, simulates, and copies through
// Instantiate; a bad value names the file, object and field.
#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/WheelCollider.h"
#include "PhysicsScene.h"

namespace {

using namespace physics_test;

class DataTest : public crumple_test::RuntimeTest {
 protected:
  // Points the runtime at the physics test data, where the tests below find their scenes by bare
  // name.
  std::string AssetRoot() const override { return crumple_test::TestData("physics"); }
};

TEST_F(DataTest, AGarageOfEveryTypeLoadsAndRuns) {
  // The values down to the terrain height are read before the first step, so they show what
  // loading alone produced.
  ASSERT_TRUE(runtime->LoadSceneNow("Garage"));
  auto* car = engine::GameObject::Find("Car");
  ASSERT_NE(car, nullptr);
  auto* rb = car->GetComponent<engine::Rigidbody>();
  EXPECT_FLOAT_EQ(rb->mass(), 1200.f);
  EXPECT_FLOAT_EQ(rb->drag(), 0.1f);
  EXPECT_EQ(rb->interpolation(), engine::RigidbodyInterpolation::Interpolate);
  // Compared exactly: an authored centre of mass must be kept as given, not replaced by one
  // computed from the colliders.
  EXPECT_EQ(rb->centerOfMass(), Vector3(0, 0.4f, 0.1f));
  EXPECT_EQ(car->GetComponent<engine::BoxCollider>()->material().frictionCombine, engine::PhysicMaterialCombine::Minimum);
  auto* cabin = engine::GameObject::Find("Car/Cabin")->GetComponent<engine::MeshCollider>();
  EXPECT_TRUE(cabin->convex());
  ASSERT_TRUE(cabin->sharedMesh());
  EXPECT_EQ(cabin->sharedMesh()->vertexCount(), 8);
  // The cabin is a child of the car, and its collider joins the car's compound instead of standing
  // as a static one.
  EXPECT_EQ(cabin->attachedRigidbody(), rb);
  auto* wheel = engine::GameObject::Find("Car/WheelFL")->GetComponent<engine::WheelCollider>();
  EXPECT_FLOAT_EQ(wheel->mass, 25.f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 1.2f);
  EXPECT_FLOAT_EQ(wheel->sidewaysFriction.extremumSlip, 0.2f);  // not given: the default kept
  auto* hinge = engine::GameObject::Find("Door")->GetComponent<engine::HingeJoint>();
  // A link from one object to another in the scene must resolve to the very Rigidbody that Frame
  // owns.
  EXPECT_EQ(hinge->connectedBody(), engine::GameObject::Find("Frame")->GetComponent<engine::Rigidbody>());
  EXPECT_FLOAT_EQ(hinge->limits.max, 70.f);
  EXPECT_EQ(engine::GameObject::Find("Door")->GetComponent<engine::CapsuleCollider>()->direction(), 2);
  auto* cj = engine::GameObject::Find("Trailer")->GetComponent<engine::ConfigurableJoint>();
  EXPECT_EQ(cj->xMotion, engine::ConfigurableJointMotion::Limited);
  EXPECT_EQ(cj->angularXMotion, engine::ConfigurableJointMotion::Free);
  EXPECT_EQ(cj->breakForce, engine::Mathf::Infinity);
  auto* hill = engine::GameObject::Find("Hill")->GetComponent<engine::Terrain>();
  ASSERT_TRUE(hill->terrainData);
  EXPECT_NEAR(hill->SampleHeight({0, 0, 80}), 2.f, 1e-4f);

  // 100 steps of 0.02 s make 2 s, time for the car to settle on its wheels.
  Steps(100);
  // The hinge on Door and the configurable joint on Trailer; the wheels add nothing to this count.
  EXPECT_EQ(engine::PhysicsWorld::Get().jointCount(), 2);
  EXPECT_NEAR(car->transform().position().y, 0.35f, 0.02f);  // on its wheels
  engine::RaycastHit hit;
  // Cast straight down at the x and z sampled above, so the collision surface must agree with the
  // height SampleHeight gave.
  ASSERT_TRUE(engine::Physics::Raycast({0, 10, 80}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 2.f, 1e-3f);
  EXPECT_EQ(hit.collider->objectName(), "Hill");
}

TEST_F(DataTest, InstantiateCopiesTheAuthoredValuesIntoANewBody) {
  ASSERT_TRUE(runtime->LoadSceneNow("Garage"));
  auto* car = engine::GameObject::Find("Car");
  Steps(5);
  // The source has already been simulated for five steps, yet the copy must carry the authored
  // values. It is placed 20 units along x, clear of the original, at the 0.35 rest height the
  // garage test expects, so it should barely move.
  auto* copy = engine::Instantiate(*car, Vector3(20, 0.35f, 0), engine::Quat::identity);
  auto* rb = copy->GetComponent<engine::Rigidbody>();
  EXPECT_FLOAT_EQ(rb->mass(), 1200.f);
  EXPECT_EQ(rb->centerOfMass(), Vector3(0, 0.4f, 0.1f));
  EXPECT_NE(rb, car->GetComponent<engine::Rigidbody>());
  Steps(50);
  EXPECT_NEAR(copy->transform().position().x, 20.f, 0.01f);
  EXPECT_NEAR(copy->transform().position().y, 0.35f, 0.02f);
  // Looked up below the copy's own transform, because the scene now holds two cars with a WheelFL.
  auto* wheel = copy->transform().Find("WheelFL")->GetComponent<engine::WheelCollider>();
  // The copied wheel must bind to the copy's body; a reference still pointing at the source car
  // would fail here.
  EXPECT_EQ(wheel->attachedRigidbody(), rb);
  EXPECT_TRUE(wheel->isGrounded());
}

TEST_F(DataTest, AnUnknownMotionNamesTheFileTheObjectAndTheField) {
  std::string error;
  // The error string is an optional second argument; a failed load returns false and fills it.
  EXPECT_FALSE(runtime->LoadSceneNow("BadMotion", &error));
  EXPECT_NE(error.find("BadMotion.json"), std::string::npos) << error;
  EXPECT_NE(error.find("Trailer"), std::string::npos) << error;
  EXPECT_NE(error.find("xMotion"), std::string::npos) << error;
  // The rejected value itself is quoted as well, so the author can search the scene file for it.
  EXPECT_NE(error.find("Loose"), std::string::npos) << error;
}

}  // namespace
