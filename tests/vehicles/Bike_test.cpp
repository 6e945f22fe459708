// The bike's balance, rider control, reverse and crash rules, on the small test bike (tests/data/
// vehicles/twowheel: a 220 kg box on two wheels whose lean curve is −4/3° per m/s of speed × steering
// fraction, capped at ±40°, and whose roll-rate cap is 0.1 rad/s per degree of lean error).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "vehicles/TwoWheelScene.h"

namespace car_test {
namespace {

namespace Quat = engine::Quat;
namespace Vec3 = engine::Vec3;
using engine::Vector3;

TEST(BikeLean, AngleBetweenTheHorizontalAndTheBikesRightAxis) {
  struct Case {
    Vector3 euler;  // the bike's rotation
    float lean;
  } cases[] = {
      {{0, 0, 0}, 0.f},     {{0, 0, 30}, 30.f},     // rolled left: right side up
      {{0, 0, -30}, -30.f}, {{0, 90, -20}, -20.f},  // heading does not matter
      {{15, 0, 25}, 25.f},                          // nor pitch
      {{0, 0, 90}, 90.f},   {{0, 0, 150}, 30.f},    // on its back: measured from the mirrored horizontal
  };
  for (const Case& c : cases) {
    engine::Quaternion q = Quat::Euler(c.euler);
    EXPECT_NEAR(kit::BikeController::LeanAngle(q * Vec3::up, q * Vec3::forward, q * Vec3::right), c.lean, 0.05f)
        << c.euler.x << " " << c.euler.y << " " << c.euler.z;
  }
}

class BikeTest : public TwoWheelTest {
 protected:
  kit::BikeController* Ready() {
    Floor();
    bike = SpawnBike();
    EXPECT_NE(bike, nullptr);
    Run(1.5f);
    return bike;
  }
  /// Accelerates straight to `speed` m/s.
  void RunUpTo(float speed) {
    driver->throttle = 1.f;
    for (int i = 0; i < 60 * 20 && bike->CurrentSpeed() < speed; ++i) Step(1.f / 60.f);
    driver->throttle = 0.f;
  }
  kit::BikeController* bike = nullptr;
};

TEST_F(BikeTest, StandsOnItsWheelsAndRidesStraightUprightWithoutSteering) {
  Ready();
  EXPECT_TRUE(bike->FrontWheel()->IsGrounded());
  EXPECT_TRUE(bike->RearWheel()->IsGrounded());
  EXPECT_LT(std::fabs(Lean(*bike)), 0.5f);
  float worst = 0.f;
  driver->throttle = 1.f;
  for (int i = 0; i < 60 * 5; ++i) {
    Step(1.f / 60.f);
    worst = std::max(worst, std::fabs(Lean(*bike)));
  }
  EXPECT_GT(bike->CurrentSpeed(), 12.f);
  EXPECT_LT(worst, 1.f);
  EXPECT_LT(std::fabs(bike->transform().position().x), 0.5f) << "it keeps its line";
  EXPECT_FALSE(bike->InCrash());
}

TEST_F(BikeTest, LeansIntoASteeredTurnByItsCurveAndTurnsThatWay) {
  for (float steer : {0.5f, -0.5f}) {
    SetUp();
    Ready();
    RunUpTo(14.f);
    driver->throttle = 0.35f;  // hold the speed roughly
    driver->steer = steer;
    float yaw0 = bike->transform().eulerAngles().y;
    Run(2.5f);
    // The curve's lean at this speed with the steering settled at half its range: −4/3° per m/s × 0.5.
    float expected = -4.f / 3.f * bike->CurrentSpeed() * steer;
    EXPECT_NEAR(bike->TargetLean(), expected, 0.3f);
    EXPECT_NEAR(Lean(*bike), bike->TargetLean(), 1.5f) << "steer " << steer;
    EXPECT_GT(std::fabs(Lean(*bike)), 5.f);
    EXPECT_LT(Lean(*bike) * steer, 0.f) << "leans into the turn";
    float turned = engine::Mathf::DeltaAngle(yaw0, bike->transform().eulerAngles().y);
    EXPECT_GT(turned * steer, 10.f) << "turns the way it is steered";
    EXPECT_FALSE(bike->InCrash());
  }
}

TEST_F(BikeTest, AtAStandstillItStaysUprightWhateverTheSteering) {
  Ready();
  driver->steer = 1.f;
  Run(2.f);
  EXPECT_NEAR(bike->CurrentSteerAngle(), 30.f, 0.5f);
  EXPECT_NEAR(bike->TargetLean(), 0.f, 1e-4f);
  EXPECT_LT(std::fabs(Lean(*bike)), 0.5f);
}

TEST_F(BikeTest, ReverseBacksUpAtWalkingPaceReachedAtFiveMetresPerSecondSquared) {
  struct Case {
    float input, speed;
  } cases[] = {{1.f, 3.f}, {0.5f, 1.5f}};
  for (const Case& c : cases) {
    SetUp();
    Ready();
    driver->brake = c.input;  // from a standstill the brake selects reverse
    Step(0.02f);
    ASSERT_EQ(bike->CurrentGear(), -1);
    Run(0.2f);
    EXPECT_NEAR(-bike->RB()->velocity().z, std::min(c.speed, 5.f * 0.2f), 0.15f) << "ramp at 5 m/s²";
    Run(3.f);
    EXPECT_NEAR(-bike->RB()->velocity().z, c.speed, 0.1f) << "input " << c.input;
    EXPECT_FALSE(bike->InCrash());
  }
}

TEST_F(BikeTest, LeaningForwardOrBackMovesTheCentreOfMassOnTheGround) {
  Ready();
  Vector3 normal = bike->COM->localPosition();
  struct Case {
    float pitch;
    Vector3 com;
  } cases[] = {{1.f, {0, 0.6f, 0.35f}}, {-1.f, {0, 0.6f, -0.35f}}, {0.f, normal}};
  for (const Case& c : cases) {
    driver->pitch = c.pitch;
    Run(0.1f);
    Vector3 com = bike->RB()->centerOfMass();
    // Level on the ground the lean point is used whole (wheel heights equal).
    EXPECT_NEAR(com.z, c.com.z, 0.01f) << "pitch " << c.pitch;
    EXPECT_NEAR(com.y, c.com.y, 0.01f);
    EXPECT_EQ(bike->AdditionalPitchAngular, 0.f);
  }
}

TEST_F(BikeTest, InTheAirTheRiderPitchesAndYawsIt) {
  Floor();
  bike = SpawnBike({0, 30.f, 0});
  driver->pitch = 1.f;
  driver->steer = 1.f;
  Step(0.02f);
  Step(0.02f);
  float pitchRate0 = bike->transform().InverseTransformDirection(bike->RB()->angularVelocity()).x;
  float yawRate0 = bike->RB()->angularVelocity().y;
  Steps(10);
  float pitchRate = bike->transform().InverseTransformDirection(bike->RB()->angularVelocity()).x;
  float yawRate = bike->RB()->angularVelocity().y;
  EXPECT_FALSE(bike->VehicleIsGrounded());
  EXPECT_NEAR(bike->AdditionalPitchAngular, 0.02f, 1e-6f);
  EXPECT_NEAR(bike->AdditionalYawAngular, 0.02f, 1e-6f);
  // 0.02 rad/s more per step (less a little angular drag).
  EXPECT_NEAR(pitchRate - pitchRate0, 0.2f, 0.02f);
  EXPECT_NEAR(yawRate - yawRate0, 0.2f, 0.02f);
}

TEST_F(BikeTest, AHardLandingCrashesItAndASoftOneDoesNot) {
  struct Case {
    float height;  // m of free fall: 7 m lands at 11.7 m/s, 2 m at 6.3 m/s
    bool crash;
  } cases[] = {{7.f, true}, {2.f, false}};
  for (const Case& c : cases) {
    SetUp();
    Floor();
    bike = SpawnBike({0, c.height, 0});
    int crashes = 0;
    bike->OnCrashAction.Add([&] { ++crashes; });
    Run(3.f);
    EXPECT_EQ(bike->InCrash(), c.crash) << c.height << " m";
    EXPECT_EQ(crashes, c.crash ? 1 : 0);
  }
}

TEST_F(BikeTest, RollingBackFastOnTheGroundCrashesItButNotInTheAir) {
  Ready();
  bike->RB()->setVelocity({0, 0, -6.f});
  Step(0.02f);
  Step(0.02f);
  EXPECT_TRUE(bike->InCrash());

  SetUp();
  Floor();
  bike = SpawnBike({0, 3.f, 0});
  Step(0.02f);
  bike->RB()->setVelocity({0, 0, -6.f});
  Run(0.2f);
  EXPECT_FALSE(bike->VehicleIsGrounded());
  EXPECT_FALSE(bike->InCrash());
}

TEST_F(BikeTest, AfterACrashItFallsOverAndIgnoresItsRiderUntilReset) {
  Ready();
  bike->RB()->setVelocity({0, 0, -6.f});
  Step(0.02f);
  Step(0.02f);
  ASSERT_TRUE(bike->InCrash());
  EXPECT_TRUE(bike->BlockControl);
  EXPECT_TRUE(Vec3::Equal(bike->RB()->centerOfMass(), bike->COM->localPosition()));
  bike->RB()->setAngularVelocity(bike->transform().forward() * 0.3f);  // a nudge; nothing holds it now
  driver->throttle = 1.f;
  Run(3.f);
  EXPECT_GT(std::fabs(Lean(*bike)), 40.f) << "it lies on its side";
  EXPECT_EQ(bike->CurrentAcceleration(), 0.f) << "the rider is ignored";

  bike->ResetVehicle();
  EXPECT_FALSE(bike->InCrash());
  EXPECT_FALSE(bike->BlockControl);
  driver->throttle = 0.f;
  Run(3.f);
  EXPECT_LT(std::fabs(Lean(*bike)), 1.f) << "balancing again";
  EXPECT_FALSE(bike->InCrash());
}

TEST_F(BikeTest, WithADeadWheelItNeitherBalancesNorCrashes) {
  Ready();
  kit::Wheel* rear = bike->RearWheel();
  while (!rear->IsDead()) rear->SetDamage(1000.f);
  int crashes = 0;
  bike->OnCrashAction.Add([&] { ++crashes; });
  // Rolling at 1 rad/s: a balancing bike would have its roll rate replaced by the small correction.
  bike->RB()->setAngularVelocity(bike->transform().forward() * 1.f);
  Step(0.02f);
  float roll = engine::Vec3::Dot(bike->RB()->angularVelocity(), bike->transform().forward());
  EXPECT_GT(roll, 0.7f);
  bike->RB()->setVelocity({0, 0, -6.f});
  Run(0.5f);
  EXPECT_EQ(crashes, 0);
  EXPECT_FALSE(bike->InCrash());
}

}  // namespace
}  // namespace car_test
