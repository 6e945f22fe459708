// Hierarchy and poses: sibling order, world and local pose, re-parenting with and without keeping the
// world pose, and the state hash.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace {

namespace Quat = engine::Quat;
namespace Vec3 = engine::Vec3;
using engine::Vector3;

// Compares poses in small hierarchies with values worked out by hand, to within 1e-4 on each axis
// to allow for rounding in the rotations. A world position comes from the local one by applying
// the parent's scale, then its rotation, then its position, and the tests go through this in both
// directions. The remaining tests cover sibling order, path lookup, and a hash over the runtime's
// state that has to follow moves and activation.
void ExpectVec(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

using TransformTest = crumple_test::RuntimeTest;

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
  auto* car = engine::GameObject::Create("Car");
  auto* wheel = engine::GameObject::Create("Wheel");
  wheel->transform().SetParent(&car->transform(), false);
  wheel->transform().setLocalPosition({1, 0, 2});
  // Local (1, 0, 2) turned 90 degrees about y becomes (2, 0, -1), since +x turns to -z; adding
  // (10, 0, 0) gives (12, 0, -1).
  car->transform().SetPositionAndRotation({10, 0, 0}, Quat::Euler(0, 90, 0));
  ExpectVec(wheel->transform().position(), {12, 0, -1});  // local +z turned to world +x
  ExpectVec(wheel->transform().forward(), Vec3::right);
  ExpectVec(wheel->transform().InverseTransformPoint({12, 0, -1}), {0, 0, 0});
  ExpectVec(car->transform().InverseTransformPoint(wheel->transform().position()), {1, 0, 2});
  // Scale applies before rotation: (2, 0, 4) turns into (4, 0, -2), which gives (14, 0, -2) after
  // the parent's position is added.
  car->transform().setLocalScale({2, 2, 2});
  ExpectVec(wheel->transform().position(), {14, 0, -2});
  ExpectVec(wheel->transform().lossyScale(), {2, 2, 2});
  // Sets a world position, so the local one has to be solved back through the parent's scale and
  // rotation.
  wheel->transform().setPosition({0, 0, 0});
  ExpectVec(wheel->transform().position(), {0, 0, 0});
  EXPECT_TRUE(wheel->transform().hasChanged);
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPose) {
  auto* a = engine::GameObject::Create("A");
  a->transform().SetPositionAndRotation({5, 0, 0}, Quat::Euler(0, 90, 0));
  auto* b = engine::GameObject::Create("B");
  b->transform().setPosition({1, 2, 3});
  // With true the world position stays and the local pose is recomputed to fit the new parent.
  b->transform().SetParent(&a->transform(), true);
  ExpectVec(b->transform().position(), {1, 2, 3});
  b->transform().SetParent(nullptr, true);
  auto* c = engine::GameObject::Create("C");
  c->transform().setLocalPosition({1, 0, 0});
  // With false the local (1, 0, 0) is kept, so the object jumps in the world: turned to (0, 0, -1)
  // and added to (5, 0, 0), it ends at (5, 0, -1).
  c->transform().SetParent(&a->transform(), false);
  ExpectVec(c->transform().localPosition(), {1, 0, 0});
  ExpectVec(c->transform().position(), {5, 0, -1});
  // No cycles.
  a->transform().SetParent(&c->transform());
  // C is already a child of A, so the request is refused and A remains a root.
  EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST_F(TransformTest, SiblingOrderFindAndIsChildOf) {
  auto* root = engine::GameObject::Create("Root");
  std::vector<engine::GameObject*> kids;
  for (const char* n : {"A", "B", "C"}) {
    kids.push_back(engine::GameObject::Create(n));
    // Each new child goes to the end of the list, so index 1 is B.
    kids.back()->transform().SetParent(&root->transform());
  }
  EXPECT_EQ(root->transform().GetChild(1), &kids[1]->transform());
  // The order becomes C, A, B, which moves A from index 0 to 1.
  kids[2]->transform().SetAsFirstSibling();
  EXPECT_EQ(root->transform().GetChild(0)->gameObject().name(), "C");
  EXPECT_EQ(kids[0]->transform().GetSiblingIndex(), 1);
  auto* deep = engine::GameObject::Create("Deep");
  deep->transform().SetParent(&kids[1]->transform());
  // The path is relative to the transform searched from and leaves out its name, whereas Path()
  // starts at the root.
  EXPECT_EQ(root->transform().Find("B/Deep"), &deep->transform());
  EXPECT_EQ(root->transform().Find("B/Nope"), nullptr);
  // Deep is a grandchild, so the test has to look past the direct parent.
  EXPECT_TRUE(deep->transform().IsChildOf(root->transform()));
  EXPECT_FALSE(root->transform().IsChildOf(deep->transform()));
  EXPECT_EQ(deep->Path(), "Root/B/Deep");
}

TEST_F(TransformTest, StateHashIsRepeatableAndSeesMoves) {
  auto build = [] {
    auto* g = engine::GameObject::Create("X");
    g->transform().setPosition({1, 2, 3});
    return g;
  };
  auto* g = build();
  uint64_t h1 = runtime->StateHash();
  EXPECT_EQ(runtime->StateHash(), h1);
  g->transform().setPosition({1, 2, 3.0001f});
  EXPECT_NE(runtime->StateHash(), h1);
  g->transform().setPosition({1, 2, 3});
  // Moving back restores the first hash, so it depends on current values and not on how often they
  // were changed.
  EXPECT_EQ(runtime->StateHash(), h1);
  // The position is the same as for h1, so the difference comes from the active state.
  g->SetActive(false);
  EXPECT_NE(runtime->StateHash(), h1);
}

}  // namespace
