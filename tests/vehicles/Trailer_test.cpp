// The hitch between a car (the game's hatchback with a tow ball) and the small test trailer of
// tests/data/vehicles/twowheel (300 kg, ConnectSpeed 3, a 0.45 m coupler volume, a leg that rises 0.3 m):
// reach, the closing joint, brakes, the support leg, the lights and the ways the hitch ends.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/CarLighting.h"
#include "effects/LightObject.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "vehicles/TwoWheelScene.h"

namespace car_test {
namespace {

namespace Vec3 = engine::Vec3;
using engine::Vector3;

class TrailerTest : public TwoWheelTest {
 protected:
  /// The car at the origin facing +z and the trailer behind it, its coupler `gap` metres behind the tow ball.
  void Park(float gap) {
    Floor();
    car = SpawnCar("cars/hatchback");
    ASSERT_NE(car, nullptr);
    hitch = AddHitch(*car);
    float couplerZ = 2.15f;  // the coupler's z in the trailer
    trailer = Spawn<kit::TrailerController>("test/trailer", {0, 0.05f, hitch->position().z - gap - couplerZ});
    ASSERT_NE(trailer, nullptr);
    car->OnConnectTrailer.Add([this] { ++connectEvents; });
    Run(1.5f);
  }
  float CouplerGap() const { return Vec3::Distance(hitch->position(), trailer->TrailerConnectorPosition->position()); }
  kit::LightObject* Lamp(const char* name) const {
    return trailer->transform().Find(std::string("Lamps/") + name)->gameObject().GetComponent<kit::LightObject>();
  }

  kit::CarController* car = nullptr;
  kit::TrailerController* trailer = nullptr;
  engine::Transform* hitch = nullptr;
  int connectEvents = 0;
};

TEST_F(TrailerTest, HitchesOnlyWithinReachOfItsCoupler) {
  Park(2.f);
  EXPECT_FALSE(car->CanConnectTrailer());
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(trailer->ConfigurableJoint(), nullptr);
  EXPECT_EQ(connectEvents, 0);

  driver->brake = 0.6f;  // back up until the tow ball is in the coupler's volume
  for (int i = 0; i < 60 * 10 && !car->CanConnectTrailer(); ++i) Step(1.f / 60.f);
  driver->brake = 0.f;
  driver->throttle = 1.f;  // in reverse the accelerator brakes
  Run(0.5f);
  driver->throttle = 0.f;
  ASSERT_TRUE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer(), trailer);
  EXPECT_LT(CouplerGap(), 0.45f + 0.1f + 0.05f);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_EQ(trailer->ConnectedToCar(), car);
  EXPECT_NE(trailer->ConfigurableJoint(), nullptr);
  EXPECT_EQ(connectEvents, 1);
}

TEST_F(TrailerTest, TheJointClosesItsGapToExactlyZeroAtConnectSpeed) {
  Park(0.3f);
  ASSERT_TRUE(car->CanConnectTrailer());
  car->TryConnectDisconnectTrailer();
  engine::ConfigurableJoint* j = trailer->ConfigurableJoint();
  ASSERT_NE(j, nullptr);
  EXPECT_NEAR(j->linearLimit.limit, CouplerGap(), 0.01f) << "starts at the gap";
  // From 0.4 m the limit loses 3 × 0.02 = 6 % a step: 0.4 · 0.94⁶⁰ = 0.0098 m after 60 steps, which
  // snaps to 0 at the 61st.
  j->linearLimit.limit = 0.4f;
  int steps = 0;
  float previous = j->linearLimit.limit;
  while (j->linearLimit.limit > 0.f && steps < 500) {
    Step(0.02f);
    ++steps;
    float now = j->linearLimit.limit;
    EXPECT_LT(now, previous);
    if (now > 0.f) EXPECT_NEAR(now, previous * 0.94f, 1e-5f);
    else EXPECT_LT(previous, 0.01f) << "snaps only below 1 cm";
    previous = now;
  }
  EXPECT_EQ(steps, 61);
  EXPECT_EQ(j->linearLimit.limit, 0.f);
  Run(1.f);
  EXPECT_LT(CouplerGap(), 0.02f) << "the coupler sits on the tow ball";
}

TEST_F(TrailerTest, ItsWheelsBrakeWithTheCarOnceTheJointHasClosed) {
  Park(0.2f);
  car->TryConnectDisconnectTrailer();
  ASSERT_NE(trailer->ConfigurableJoint(), nullptr);
  driver->brake = 1.f;
  Step(0.02f);
  for (const auto& w : trailer->Wheels) EXPECT_EQ(w->Collider()->brakeTorque, 0.f) << "no brakes while closing";
  driver->brake = 0.f;
  Run(3.f);
  ASSERT_EQ(trailer->ConfigurableJoint()->linearLimit.limit, 0.f);
  driver->throttle = 1.f;
  Run(3.f);
  driver->throttle = 0.f;
  for (float pedal : {1.f, 0.5f, 0.f}) {
    driver->brake = pedal;
    Run(0.1f);
    for (const auto& w : trailer->Wheels)
      EXPECT_FLOAT_EQ(w->Collider()->brakeTorque, 600.f * car->CurrentBrake()) << "pedal " << pedal;
    EXPECT_FLOAT_EQ(car->CurrentBrake(), pedal);
  }
  driver->brake = 1.f;
  for (int i = 0; i < 60 * 4 && car->CurrentSpeed() > 0.3f; ++i) Step(1.f / 60.f);
  EXPECT_LT(car->CurrentSpeed(), 0.3f);
  EXPECT_LT(trailer->CurrentSpeed(), 0.5f) << "the trailer stopped with the car";
  EXPECT_LT(CouplerGap(), 0.05f);
}

TEST_F(TrailerTest, TheLegRisesWhileHitchedAndComesDownWhenReleased) {
  Park(0.2f);
  engine::Transform& leg = trailer->TrailerSupportObject->transform();
  EXPECT_TRUE(Vec3::Equal(leg.localPosition(), trailer->DisconnectedSupportPosition));
  car->TryConnectDisconnectTrailer();
  Run(0.1f);
  // 1 m/s: 0.1 s of the 0.3 m rise.
  EXPECT_NEAR(leg.localPosition().y, trailer->DisconnectedSupportPosition.y + 0.1f, 0.021f);
  Run(0.4f);
  EXPECT_TRUE(Vec3::Equal(leg.localPosition(), trailer->ConnectedSupportPosition));
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(connectEvents, 2);
  Run(0.5f);
  EXPECT_TRUE(Vec3::Equal(leg.localPosition(), trailer->DisconnectedSupportPosition));
  EXPECT_EQ(trailer->ConfigurableJoint(), nullptr) << "the joint goes with the release";
}

TEST_F(TrailerTest, ItsLampsFollowTheCarsAndBreakOnTheirOwn) {
  Park(0.2f);
  auto* carLights = car->GetComponent<kit::CarLighting>();
  ASSERT_NE(carLights, nullptr);
  carLights->SwitchMainLights();  // headlights on before hitching
  Run(0.2f);
  kit::LightObject* tail = Lamp("Tail");
  kit::LightObject* brake = Lamp("Brake");
  EXPECT_FALSE(tail->LightIsOn());
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(carLights->AdditionalLighting(), trailer->CarLighting.get());
  EXPECT_TRUE(tail->LightIsOn()) << "it shows what the car shows at once";
  Run(3.f);
  driver->throttle = 0.5f;  // brake lamps light on the move (at a standstill the pedal selects reverse)
  Run(2.f);
  driver->throttle = 0.f;
  driver->brake = 0.3f;
  Run(0.1f);
  EXPECT_TRUE(brake->LightIsOn());
  driver->brake = 0.f;
  Run(0.1f);
  EXPECT_FALSE(brake->LightIsOn());

  // A broken trailer lamp stays dark; the car's lamps do not care.
  while (!brake->IsDead()) brake->SetDamage(10.f);
  driver->brake = 0.3f;
  Run(0.1f);
  EXPECT_FALSE(brake->LightIsOn());
  for (const auto& lamp : carLights->BrakeLights) EXPECT_TRUE(lamp->LightIsOn());
  // And a broken car lamp leaves the trailer's alone.
  for (const auto& lamp : carLights->MainLights)
    while (!lamp->IsDead()) lamp->SetDamage(10.f);
  EXPECT_TRUE(tail->LightIsOn());

  driver->brake = 0.f;
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(carLights->AdditionalLighting(), nullptr);
  EXPECT_FALSE(tail->LightIsOn()) << "a free trailer is dark";
}

TEST_F(TrailerTest, AJointThatBreaksReleasesThroughTheCar) {
  Park(0.2f);
  trailer->JointConfig.BrakeForce = 50.f;  // N: any pull breaks it
  car->TryConnectDisconnectTrailer();
  ASSERT_EQ(car->ConnectedTrailer(), trailer);
  driver->throttle = 1.f;
  Run(1.f);
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(trailer->ConnectedToCar(), nullptr);
  EXPECT_EQ(connectEvents, 2) << "hitch and release";
  EXPECT_EQ(car->GetComponent<kit::CarLighting>()->AdditionalLighting(), nullptr);
  EXPECT_TRUE(Vec3::Equal(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition));
  // The car drove off while hitched, so the coupler is out of reach now.
  EXPECT_FALSE(car->CanConnectTrailer());
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(car->ConnectedTrailer(), nullptr);
  EXPECT_EQ(connectEvents, 2);
}

TEST_F(TrailerTest, ATrailerLeftBehindWhileHitchedIsOutOfReachOnceReleased) {
  Park(0.2f);
  trailer->ConnectSpeed = 0.f;
  car->TryConnectDisconnectTrailer();
  trailer->ConfigurableJoint()->linearLimit.limit = 6.f;  // a slack tow rope
  driver->throttle = 0.5f;
  for (int i = 0; i < 60 * 5 && CouplerGap() < 2.f; ++i) Step(1.f / 60.f);
  driver->throttle = 0.f;
  ASSERT_GT(CouplerGap(), 1.f);
  EXPECT_TRUE(car->CanConnectTrailer()) << "while hitched the car keeps its trailer";
  car->TryConnectDisconnectTrailer();
  EXPECT_FALSE(car->CanConnectTrailer());
  EXPECT_EQ(car->NearestTrailer(), nullptr);
  car->TryConnectDisconnectTrailer();
  EXPECT_EQ(car->ConnectedTrailer(), nullptr) << "no hitch from metres away";
}

TEST_F(TrailerTest, ACarThatIsDestroyedLeavesItsTrailerFree) {
  Park(0.2f);
  car->TryConnectDisconnectTrailer();
  Run(0.5f);
  engine::Object::Destroy(&car->gameObject());
  car = nullptr;
  Run(0.6f);
  EXPECT_EQ(trailer->ConnectedToCar(), nullptr);
  EXPECT_EQ(trailer->ConfigurableJoint(), nullptr);
  EXPECT_TRUE(Vec3::Equal(trailer->TrailerSupportObject->transform().localPosition(), trailer->DisconnectedSupportPosition));
}

}  // namespace
}  // namespace car_test
