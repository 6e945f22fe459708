// The game's bikes and trailers from their templates, on the flat test track: each bike stands, rides
// straight upright, leans into a turn by its curve and turns; each trailer stands on its wheels and
// leg, hitches to a car, follows it through a lane change and stops with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"
#include "effects/LightObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "vehicles/TwoWheelScene.h"

namespace car_test {
namespace {

/// What a crash did to a vehicle: the deepest dent (m) against the shapes taken before, and how many
/// parts hang loose or came off.
struct Harm {
  float dent = 0.f;
  int loose = 0, lost = 0;
};
// Copies the vertices of each mesh, so the result keeps the old shape while a crash moves the live
// ones. HarmOf later matches the two by mesh index and vertex index.
std::vector<std::vector<engine::Vector3>> Shapes(const kit::VehicleDamageController& d) {
  std::vector<std::vector<engine::Vector3>> out;
  for (const auto& m : d.DamageableMeshes) out.push_back(m.Verts);
  return out;
}
// The dent is the largest distance a single vertex moved, not a sum or an average. Both loops stop
// at the shorter list, so a mesh or vertex without a counterpart is left out, and with nothing to
// compare the dent stays 0.
Harm HarmOf(const kit::VehicleDamageController& d, const std::vector<std::vector<engine::Vector3>>& before) {
  Harm h;
  for (size_t i = 0; i < d.DamageableMeshes.size() && i < before.size(); ++i)
    for (size_t k = 0; k < before[i].size() && k < d.DamageableMeshes[i].Verts.size(); ++k)
      h.dent = std::max(h.dent, engine::Vec3::Distance(before[i][k], d.DamageableMeshes[i].Verts[k]));
  for (const auto& p : d.DetachableObjects)
    if (p) {
      // A part that came off counts as lost and not also as loose, so the callers can add the two
      // numbers without counting a part twice.
      if (p->IsDetached()) ++h.lost;
      else if (p->IsLoose()) ++h.loose;
    }
  return h;
}
/// A concrete wall across the track, its near face at z.
void Wall(float z) {
  auto* wall = engine::GameObject::Create("Wall");
  // The box is centred on its position: 3 m of height around y = 1.5 puts its foot at y = 0, and 1
  // m of depth around z + 0.5 puts the near face at z. Wall(40) therefore fills z from 40 to 41.
  wall->transform().setPosition({0, 1.5f, z + 0.5f});
  wall->AddComponent<engine::BoxCollider>()->setSize({12, 3, 1});
}

class BikeTemplateTest : public TwoWheelTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { TwoWheelTest::SetUp(); }
};

TEST_P(BikeTemplateTest, StandsRidesStraightAndLeansIntoTurnsByItsCurve) {
  Floor();
  auto* bike = SpawnBike({0, 0.05f, 0}, GetParam());
  ASSERT_NE(bike, nullptr);
  Run(2.f);
  EXPECT_TRUE(bike->FrontWheel()->IsGrounded());
  EXPECT_TRUE(bike->RearWheel()->IsGrounded());
  EXPECT_LT(std::fabs(Lean(*bike)), 0.5f);
  EXPECT_LT(bike->CurrentSpeed(), 0.05f) << "it stands still";

  driver->throttle = 1.f;
  // A time of -1 means 100 km/h was not reached; it fails the lower bound of 2 s further down, so
  // a bike that is too slow cannot pass as a quick one.
  float worst = 0.f, t100 = -1.f;
  for (int i = 0; i < 60 * 12; ++i) {
    Step(1.f / 60.f);
    worst = std::max(worst, std::fabs(Lean(*bike)));
    // The check for a negative time keeps the first crossing; later steps above 100 km/h leave it
    // alone.
    if (t100 < 0.f && bike->CurrentSpeed() * 3.6f >= 100.f) t100 = static_cast<float>(i) / 60.f;
  }
  std::printf("%s: 0-100 km/h %.2f s, %.0f km/h after 12 s, gear %d\n", GetParam(), t100, bike->CurrentSpeed() * 3.6f,
              bike->CurrentGear());
  EXPECT_LT(worst, 1.f) << "upright without steering";
  EXPECT_LT(std::fabs(bike->transform().position().x), 1.f);
  EXPECT_GT(t100, 2.f);
  EXPECT_LT(t100, 8.f);

  // Down to ~15 m/s, then half steering to each side.
  driver->throttle = 0.f;
  driver->brake = 0.6f;
  while (bike->CurrentSpeed() > 15.f) Step(1.f / 60.f);
  driver->brake = 0.f;
  for (float steer : {0.5f, -0.5f}) {
    driver->steer = steer;
    driver->throttle = 0.3f;
    // Read again for each side, because the second turn starts from the heading the first one
    // ended on.
    float yaw0 = bike->transform().eulerAngles().y;
    Run(2.5f);
    float lean = Lean(*bike);
    std::printf("%s: steer %.1f at %.1f m/s leans %.1f (target %.1f)\n", GetParam(), steer, bike->CurrentSpeed(), lean,
                bike->TargetLean());
    EXPECT_NEAR(lean, bike->TargetLean(), 2.f);
    EXPECT_GT(std::fabs(lean), 10.f) << "leans well";
    // Lean and steering have opposite signs in a proper turn: steering +0.5 needs a negative lean
    // and -0.5 a positive one, so the product is below 0 both ways.
    EXPECT_LT(lean * steer, 0.f) << "into the turn";
    // The change of heading is multiplied by the steering, ±0.5, so a bound of 20 asks for more
    // than 40° of turn, to the steered side.
    EXPECT_GT(engine::Mathf::DeltaAngle(yaw0, bike->transform().eulerAngles().y) * steer, 20.f);
    EXPECT_FALSE(bike->InCrash());
  }
}

TEST_P(BikeTemplateTest, AWallAtFiftyDentsItKnocksPartsLooseAndCrashesIt) {
  Floor();
  Wall(40.f);
  auto* bike = SpawnBike({0, 0.05f, 0}, GetParam());
  ASSERT_NE(bike, nullptr);
  Run(1.5f);
  auto* damage = bike->GetComponent<kit::VehicleDamageController>();
  ASSERT_NE(damage, nullptr);
  // Taken after the bike has settled and before it moves off, so the dents measured later come
  // from the ride into the wall.
  auto before = Shapes(*damage);
  driver->throttle = 1.f;
  float hitKmh = 0.f;
  // The loop ends 3 m short of the wall, which makes hitKmh the speed before contact. At 50 km/h
  // (13.9 m/s) those 3 m take about 0.2 s, so the 2 s run that follows covers both the impact and
  // the parts coming to rest.
  for (int i = 0; i < 60 * 8 && bike->transform().position().z < 37.f; ++i) {
    Step(1.f / 60.f);
    // Once above 50 km/h the throttle stays shut and the bike coasts, which is why the speed is
    // checked against 40 and not 50.
    if (bike->CurrentSpeed() * 3.6f > 50.f) driver->throttle = 0.f;
    hitKmh = bike->CurrentSpeed() * 3.6f;
  }
  Run(2.f);
  Harm h = HarmOf(*damage, before);
  int lampsBroken = 0;
  // The broken lamps are counted for the printout; no expectation rests on them.
  for (auto* lamp : bike->GetComponentsInChildren<kit::LightObject>(true)) lampsBroken += lamp->IsDead() ? 1 : 0;
  std::printf("%s into a wall at %.0f km/h: dent %.2f m, %d loose, %d lost, %d lamps broken\n", GetParam(), hitKmh, h.dent,
              h.loose, h.lost, lampsBroken);
  EXPECT_GT(hitKmh, 40.f);
  EXPECT_TRUE(bike->InCrash()) << "a hit that hard is a crash";
  EXPECT_GT(h.dent, 0.03f) << "the body dents";
  EXPECT_GE(h.loose + h.lost, 1) << "parts come loose";
}

// The test name drops the first six characters, "bikes/", because a slash is not allowed in a
// GoogleTest parameter name: "bikes/street" becomes "street".
INSTANTIATE_TEST_SUITE_P(Bikes, BikeTemplateTest, ::testing::Values("bikes/street", "bikes/cruiser"),
                         [](const auto& info) { return std::string(info.param).substr(6); });

class TrailerTemplateTest : public TwoWheelTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override { TwoWheelTest::SetUp(); }
};

TEST_P(TrailerTemplateTest, StandsHitchesFollowsAndStopsWithTheCar) {
  Floor();
  auto* car = SpawnCar("cars/pickup");
  ASSERT_NE(car, nullptr);
  ASSERT_NE(car->TrailerConnectorPosition.get(), nullptr) << "the car template has a tow ball";
  std::string error;
  engine::GameObject* tmpl = assets->Template(GetParam(), error);
  ASSERT_NE(tmpl, nullptr) << error;
  // Placed with its coupler 25 cm behind the tow ball.
  auto* t = tmpl->GetComponent<kit::TrailerController>();
  // Read from the template, since the place for the copy has to be known before it is made. With
  // the ball at z = -2.5 and the coupler 2 m ahead of the trailer's origin, the copy goes to -2.5
  // - 0.25 - 2 = -4.75.
  engine::Vector3 coupler = t->TrailerConnectorPosition->localPosition();
  engine::Vector3 ball = car->TrailerConnectorPosition->position();
  auto* trailer = engine::Instantiate(*tmpl, {0, 0.05f, ball.z - 0.25f - coupler.z}, engine::Quat::identity)
                      ->GetComponent<kit::TrailerController>();
  Run(2.f);
  for (const auto& w : trailer->Wheels) EXPECT_TRUE(w->IsGrounded());
  EXPECT_LT(engine::Vec3::Angle(trailer->transform().up(), engine::Vec3::up), 3.f) << "level on its wheels and leg";
  EXPECT_LT(trailer->CurrentSpeed(), 0.05f);
  ASSERT_TRUE(car->CanConnectTrailer());
  car->TryConnectDisconnectTrailer();
  ASSERT_EQ(car->ConnectedTrailer(), trailer);
  Run(2.f);
  // Two seconds after hitching the joint must have closed the 25 cm gap completely: the limit is
  // exactly 0, with no slack left.
  EXPECT_EQ(trailer->ConfigurableJoint()->linearLimit.limit, 0.f);

  // Away, a lane change at speed, and a stop.
  driver->throttle = 0.7f;
  Run(6.f);
  driver->steer = 0.3f;
  Run(1.f);
  // The same steering the other way for the same time brings the car roughly back to its first
  // heading, beside its old path.
  driver->steer = -0.3f;
  Run(1.f);
  driver->steer = 0.f;
  Run(2.f);
  float speed = car->CurrentSpeed();
  driver->throttle = 0.f;
  driver->brake = 1.f;
  for (int i = 0; i < 60 * 6 && car->CurrentSpeed() > 0.3f; ++i) Step(1.f / 60.f);
  std::printf("%s: towed at %.1f m/s\n", GetParam(), speed);
  EXPECT_GT(speed, 12.f);
  EXPECT_LT(trailer->CurrentSpeed(), 0.5f);
  EXPECT_EQ(car->ConnectedTrailer(), trailer) << "still hitched";
  EXPECT_LT(engine::Vec3::Distance(car->TrailerConnectorPosition->position(), trailer->TrailerConnectorPosition->position()), 0.05f);
  EXPECT_LT(engine::Vec3::Angle(trailer->transform().up(), engine::Vec3::up), 10.f) << "it did not tip";
}

TEST_P(TrailerTemplateTest, ACarIntoItsBackAtFiftyDentsItAndKnocksPartsLoose) {
  Floor();
  std::string error;
  engine::GameObject* tmpl = assets->Template(GetParam(), error);
  ASSERT_NE(tmpl, nullptr) << error;
  auto* trailer = engine::Instantiate(*tmpl, {0, 0.05f, 40.f}, engine::Quat::identity)->GetComponent<kit::TrailerController>();
  auto* car = SpawnCar("cars/hatchback");
  Run(1.5f);
  auto* damage = trailer->GetComponent<kit::VehicleDamageController>();
  ASSERT_NE(damage, nullptr);
  auto before = Shapes(*damage);
  driver->throttle = 1.f;
  float hitKmh = 0.f;
  // Ends with the first collision the trailer's damage controller has processed, not at a
  // distance. Without a hit it runs out after 10 s, and the checks on dents and parts then fail.
  for (int i = 0; i < 60 * 10 && damage->ProcessedCollisions == 0; ++i) {
    Step(1.f / 60.f);
    if (car->CurrentSpeed() * 3.6f > 50.f) driver->throttle = 0.f;
    hitKmh = car->CurrentSpeed() * 3.6f;
  }
  Run(2.f);
  Harm h = HarmOf(*damage, before);
  std::printf("%s hit at %.0f km/h: dent %.2f m, %d loose, %d lost\n", GetParam(), hitKmh, h.dent, h.loose, h.lost);
  EXPECT_GT(hitKmh, 40.f);
  EXPECT_GT(h.dent, 0.03f) << "the body dents";
  EXPECT_GE(h.loose + h.lost, 1) << "parts come loose";
}

// Nine characters, "trailers/", are cut here, which leaves "box" and "flatbed" as test names.
INSTANTIATE_TEST_SUITE_P(Trailers, TrailerTemplateTest, ::testing::Values("trailers/box", "trailers/flatbed"),
                         [](const auto& info) { return std::string(info.param).substr(9); });

}  // namespace
}  // namespace car_test
