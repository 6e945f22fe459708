// SetCOMRB: the authored centre of mass reaches the body at start; without a body the component goes.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "support/Fixture.h"
#include "vehicles/SetCOMRB.h"

namespace {

class SetCOMRBTest : public crumple_test::RuntimeTest {};

TEST_F(SetCOMRBTest, SetsTheBodysCentreOfMassOrRemovesItselfWithoutABody) {
  auto* crate = engine::GameObject::Create("Crate");
  crate->AddComponent<engine::BoxCollider>();
  auto* rb = crate->AddComponent<engine::Rigidbody>();
  crate->AddComponent<kit::SetCOMRB>()->ComPos = {0.f, -0.4f, 0.2f};
  auto* bare = engine::GameObject::Create("Bare");
  bare->AddComponent<kit::SetCOMRB>();
  Step();
  EXPECT_TRUE(engine::Vec3::Equal(rb->centerOfMass(), {0.f, -0.4f, 0.2f}));
  EXPECT_EQ(bare->GetComponent<kit::SetCOMRB>(), nullptr);
}

}  // namespace
