// Crashes in the crash-test scene on a fixed clock: dents where the hit was, growing with speed; parts
// that come loose and fall off; collision hulls dented with the body; a car that stays a car afterwards.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Random.h"
#include "engine/physics/BoxCollider.h"
#include "vehicles/CrashScene.h"

namespace car_test {
namespace {

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// Whether the car's damageable part of that name (a lamp, a window) is broken.
bool Broken(const CrashTest::Lane& l, const std::string& name) {
  for (const auto& d : l.damage->DamageableObjects)
    if (d.DamageableObject && d.DamageableObject->objectName() == name) return d.DamageableObject->IsDead();
  ADD_FAILURE() << "no damageable part " << name;
  return false;
}

/// After the hit: no energy from nowhere, nothing sinking through the floor, upright (and at rest when
/// asked).
void ExpectStable(const CrashTest::Lane& l, bool atRest = true) {
  SCOPED_TRACE(l.name);
  engine::Vector3 p = l.car->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LE(l.maxSpeedAfter, l.hitSpeed + 1.f) << "no explosion";
  EXPECT_GT(l.lowestY, -0.1f) << "the hull stays on the road, not in it";
  EXPECT_GT(CrashTest::LowestHullPoint(l), -0.03f) << "and rests on it";
  if (atRest) {
    EXPECT_LT(l.car->CurrentSpeed(), 0.5f);
  }
  EXPECT_GT(l.car->transform().up().y, 0.9f) << "upright";
}

TEST_F(CrashTest, FiftyLoosensAFrontPartAHundredTearsPartsOffAndDentsDeeper) {
  // What each lane's hit did, kept past its runtime.
  struct Result {
    std::vector<std::string> loose, lost;
    bool headLamp = false, rearLamps = false;  // a headlamp broken, a rear lamp broken
    Dent body;
    float mass = 0.f, lostMass = 0.f;
  };
  Result results[2][3];
  const float speeds[2] = {50.f, 100.f};
  for (int s = 0; s < 2; ++s) {
    runtime.reset();  // one runtime at a time
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, AssetRoot());
    std::vector<Lane> lanes = LoadCrashTest();
    ASSERT_EQ(lanes.size(), 3u);
    Crash(lanes, speeds[s], 6.f);
    for (size_t i = 0; i < 3; ++i) {
      const Lane& l = lanes[i];
      SCOPED_TRACE(l.name + " at " + std::to_string(static_cast<int>(speeds[s])));
      ASSERT_GT(l.hitTime, 0.f) << "it hit something";
      EXPECT_GT(l.hitSpeed, speeds[s] * (l.name == "Ramp" ? 0.8f : 0.95f));
      Result& r = results[s][i];
      r.body = DentOf(l, "Body");
      EXPECT_GT(r.body.at.z, 1.5f) << "the deepest dent is at the nose";
      EXPECT_GT(r.body.centre.z, 1.4f);
      EXPECT_LT(r.body.depth, 0.8f) << "crumpled, not torn apart";
      // The collision hull took the same hit, at the same place.
      Dent hull = DentOf(l, "Hull_L");
      EXPECT_GT(hull.depth, 0.5f * r.body.depth);
      EXPECT_GT(hull.centre.z, 1.2f);
      r.loose = Parts(l, false);
      r.lost = Parts(l, true);
      r.headLamp = Broken(l, "Lamp_Head_L") || Broken(l, "Lamp_Head_R");
      r.rearLamps = Broken(l, "Lamp_Brake_L") || Broken(l, "Lamp_Brake_R");
      // Doors and boot never come loose from the front.
      for (const char* part : {"Door_FL", "Door_FR", "Door_RL", "Door_RR", "Trunk"}) EXPECT_FALSE(Has(r.loose, part)) << part;
      for (const auto& p : l.damage->DetachableObjects)
        if (p->IsLoose()) r.lostMass += p->Mass;
      r.mass = l.car->RB()->mass();
      ExpectStable(l, l.name != "Pole");  // glancing off the pole, the car may roll on slowly
    }
  }
  const char* names[] = {"Wall", "Pole", "Ramp"};
  for (size_t i = 0; i < 3; ++i) {
    const Result &slow = results[0][i], &fast = results[1][i];
    SCOPED_TRACE(names[i]);
    // 50 km/h: a bumper or the bonnet hangs loose, nothing is lost yet.
    EXPECT_TRUE(Has(slow.loose, "Bumper_F") || Has(slow.loose, "Hood"));
    EXPECT_TRUE(slow.lost.empty());
    // 100 km/h: something is torn off, and the car is lighter by every part that came loose; the
    // headlamps the hit reaches break, the rear lamps stay whole.
    EXPECT_FALSE(fast.lost.empty());
    EXPECT_TRUE(fast.headLamp);
    EXPECT_FALSE(fast.rearLamps || slow.rearLamps);
    EXPECT_NEAR(fast.mass, 1100.f - fast.lostMass, 0.01f);
    // Deeper and wider with speed.
    EXPECT_GT(slow.body.depth, 0.05f);
    EXPECT_GT(fast.body.depth, 1.5f * slow.body.depth);
    EXPECT_GT(fast.body.moved, slow.body.moved);
  }
  // The dent is where the hit was: the wall dents the middle of the nose, the pole (0.25 m left of the
  // lane's middle) its left.
  EXPECT_NEAR(results[0][0].body.centre.x, 0.f, 0.1f);
  EXPECT_NEAR(results[0][1].body.centre.x, -0.25f, 0.15f);
  EXPECT_LT(results[1][1].body.centre.x, -0.05f);
}

TEST_F(CrashTest, EveryCarLoosensAPartAt50AndLosesOneAt100) {
  for (const char* path : {"cars/hatchback", "cars/coupe", "cars/pickup", "cars/muscle"})
    for (float kmh : {50.f, 100.f}) {
      SCOPED_TRACE(std::string(path) + " at " + std::to_string(static_cast<int>(kmh)));
      runtime.reset();
      runtime = std::make_unique<engine::Runtime>();
      assets = &engine::Assets::Install(*runtime, AssetRoot());
      engine::Random::InitState(1);
      Floor();
      auto* wall = engine::GameObject::Create("Wall");
      wall->transform().setPosition({0, 1.25f, ObstacleZ + 1.f});
      wall->AddComponent<engine::BoxCollider>()->setSize({8, 2.5f, 2});
      kit::CarController* car = SpawnCar(path);
      ASSERT_NE(car, nullptr);
      Step();
      std::vector<Lane> lanes{LaneOf(car, path)};
      Crash(lanes, kmh, 6.f);
      const Lane& l = lanes[0];
      ASSERT_GT(l.hitTime, 0.f);
      std::vector<std::string> loose = Parts(l, false), lost = Parts(l, true);
      EXPECT_TRUE(Has(loose, "Bumper_F") || Has(loose, "Hood"));
      EXPECT_EQ(lost.empty(), kmh < 75.f);
      ExpectStable(l);
    }
}

TEST_F(CrashTest, HeavyDamageLeavesAStableCarWhoseHullStaysInsideItsBox) {
  auto lanes = LoadCrashTest();
  lanes.resize(1);  // the wall
  Lane& l = lanes[0];
  std::vector<engine::Bounds> rest;
  for (const auto& r : l.damage->DamageableMeshes)
    if (r.ClampToRestBounds) rest.push_back(r.RestBounds);
  ASSERT_EQ(rest.size(), 2u) << "two hull halves";
  for (int hit = 0; hit < 5; ++hit) {
    Crash(lanes, 100.f, 4.f, 30.f);
    ASSERT_GT(l.hitTime, 0.f) << hit;
    ExpectStable(l, false);  // a crumpled nose may glance off and roll on
  }
  size_t k = 0;
  for (const auto& r : l.damage->DamageableMeshes) {
    if (!r.ClampToRestBounds) continue;
    for (const engine::Vector3& v : r.Verts) {
      EXPECT_TRUE(glm::all(glm::greaterThanEqual(v, rest[k].min() - 1e-4f)) && glm::all(glm::lessThanEqual(v, rest[k].max() + 1e-4f)));
    }
    ++k;
  }
  EXPECT_GT(DentOf(l, "Body").depth, 0.5f) << "five hits crumple the nose";
}

TEST_F(CrashTest, RepeatedHitsAtManySpeedsNeverExplodeOrSinkTheCar) {
  // Five wall hits in a row at each of eight speeds just under 100 km/h, each with its own hinge
  // draws: the crumpled hull never throws the car faster than it came, nor lets it into the road. (A
  // rigid nose stopped dead may tip the car over its front: that is allowed here.)
  for (int run = 1; run <= 8; ++run) {
    const float kmh = 100.f - 0.5f * static_cast<float>(run);
    SCOPED_TRACE(std::to_string(kmh) + " km/h");
    runtime.reset();
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, AssetRoot());
    auto lanes = LoadCrashTest();
    engine::Random::InitState(static_cast<uint32_t>(run));
    lanes.resize(1);  // the wall
    Lane& l = lanes[0];
    for (int hit = 0; hit < 5; ++hit) {
      Crash(lanes, kmh, 4.f, 30.f);
      ASSERT_GT(l.hitTime, 0.f) << hit;
      const engine::Vector3 p = l.car->transform().position();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << hit;
      EXPECT_LE(l.maxSpeedAfter, l.hitSpeed + 1.f) << hit;
      EXPECT_GT(l.lowestY, -0.1f) << hit;
      EXPECT_GT(LowestHullPoint(l), -0.1f) << hit;
    }
  }
}

}  // namespace
}  // namespace car_test
