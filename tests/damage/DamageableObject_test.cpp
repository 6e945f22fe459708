// Health, clamped damage, the two events and the once-per-collision accumulator.
#include <gtest/gtest.h>

#include <vector>

#include "damage/DamageableObject.h"
#include "damage/DamageableObjectData.h"
#include "damage/MoveableDO.h"
#include "engine/render/MeshFilter.h"
#include "support/Fixture.h"

namespace {

using kit::DamageableObject;

// Calls damage methods directly on one part and compares its health, its percentage and the events
// it raised. Make returns an awake part whose two callbacks append text to one shared list, so a
// test can check the number, values and order of events together. Later tests gather damage in an
// accumulator before applying it, read a cached mesh centre and push a child transform.
class DamageTest : public crumple_test::RuntimeTest {
 protected:
  // Health has to be set while the object is inactive, because waking copies it into InitHealth.
  // The default of INFINITY leaves a hit uncapped.
  DamageableObject* Make(float health, float maxDamage = INFINITY) {
    auto* go = engine::GameObject::Create("Part");
    go->SetActive(false);
    auto* d = go->AddComponent<DamageableObject>();
    d->Health = health;
    d->MaxDamage = maxDamage;
    go->SetActive(true);  // wakes: health becomes InitHealth
    // HealthPercent is read inside the callback, so the text records what a listener sees at that
    // moment, not the final value.
    d->OnChangeHealthAction.Add([this, d](float delta) { events.push_back("change " + std::to_string(delta) + " pct " + std::to_string(d->HealthPercent)); });
    d->OnDeathAction.Add([this] { events.push_back("death"); });
    return d;
  }
  std::vector<std::string> events;
};

TEST_F(DamageTest, DamageReducesHealthAndRaisesTheChange) {
  auto* d = Make(100);
  EXPECT_TRUE(d->IsInited);
  EXPECT_EQ(d->InitHealth, 100.f);
  EXPECT_EQ(d->HealthPercent, 1.f);
  d->SetDamage(30);
  EXPECT_EQ(d->Health, 70.f);
  EXPECT_FLOAT_EQ(d->HealthPercent, 0.7f);
  EXPECT_EQ(events, (std::vector<std::string>{"change -30.000000 pct 0.700000"}));
  d->SetDamage(-5);  // negative counts as 0, and still raises the change
  EXPECT_EQ(d->Health, 70.f);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(DamageTest, MaxDamageCapsOneHit) {
  auto* d = Make(100, 10);
  d->SetDamage(50);
  EXPECT_EQ(d->Health, 90.f);
}

TEST_F(DamageTest, OverkillGoesBelowZeroDiesOnceAndIgnoresLaterDamage) {
  auto* d = Make(100);
  d->SetDamage(150);
  EXPECT_EQ(d->Health, -50.f);
  EXPECT_EQ(d->HealthPercent, 0.f);
  EXPECT_TRUE(d->IsDead());
  EXPECT_EQ(events, (std::vector<std::string>{"change -150.000000 pct 0.000000", "death"}));
  d->SetDamage(10);
  d->Kill();
  EXPECT_EQ(d->Health, -50.f);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(DamageTest, KillRaisesTheChangeWhileTheOldPercentIsStillThere) {
  auto* d = Make(100);
  d->SetDamage(60);
  events.clear();
  // Kill removes the 40 left after 100 - 60, and its listeners still see 0.4. With SetDamage they
  // already see the new percentage.
  d->Kill();
  EXPECT_EQ(events, (std::vector<std::string>{"change -40.000000 pct 0.400000", "death"}));
  EXPECT_EQ(d->Health, 0.f);
  EXPECT_EQ(d->HealthPercent, 0.f);
}

TEST_F(DamageTest, AccumulatorAppliesTheLargestDamageOnce) {
  auto* d = Make(100);
  kit::DamageableObjectData data(d);
  data.TrySetMaxDamage(5);
  // The smaller value must neither replace the first nor add to it: 100 - 5 = 95, not 97 or 92.
  data.TrySetMaxDamage(3);
  data.ApplyDamage();
  EXPECT_EQ(d->Health, 95.f);
  EXPECT_EQ(data.Damage, 0.f);
  data.ApplyDamage();  // nothing gathered: SetDamage is not called
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(DamageTest, CentrePointIsTheMeanVertexComputedOnce) {
  auto* d = Make(100);
  EXPECT_EQ(d->LocalCenterPoint(), engine::Vector3(0.f)) << "no mesh";
  auto* go = engine::GameObject::Create("Glass");
  auto* mf = go->AddComponent<engine::MeshFilter>();
  mf->sharedMesh = std::make_shared<engine::Mesh>();
  mf->sharedMesh->SetVertices({{0, 0, 0}, {2, 0, 0}});
  auto* g = go->AddComponent<DamageableObject>();
  EXPECT_EQ(g->LocalCenterPoint(), engine::Vector3(1, 0, 0));
  // A fresh mean would be (2, 0, 0), so an unchanged (1, 0, 0) shows that the first result was
  // kept.
  mf->mesh()->EditVertices()[1] = {4, 0, 0};  // a dent
  EXPECT_EQ(g->LocalCenterPoint(), engine::Vector3(1, 0, 0));
}

TEST_F(DamageTest, MoveablePartIsPushedRelativeToItsParent) {
  auto* car = engine::GameObject::Create("Car");
  auto* wheel = engine::GameObject::Create("Wheel");
  wheel->transform().SetParent(&car->transform(), false);
  wheel->transform().setLocalPosition({1, 0, 1});
  auto* m = wheel->AddComponent<kit::MoveableDO>();
  // The offset adds to the local position: (1, 0, 1) + (0, 0.1, -0.2) = (1, 0.1, 0.8).
  m->MoveObject({0, 0.1f, -0.2f});
  EXPECT_TRUE(engine::Vec3::Equal(wheel->transform().localPosition(), {1, 0.1f, 0.8f}));
}

}  // namespace
