// The car's engine, gearbox and steering rules on fixed inputs: the ratio table, the engine-speed
// target, the wheel-speed limiter, the cut-off, shift times, the damaged engine and the steering target.
#include <gtest/gtest.h>

#include "engine/physics/WheelCollider.h"
#include "vehicles/CarScene.h"

namespace car_test {
namespace {

/// A car standing in the air on a kinematic body: the wheels spin freely and nothing moves.
class CarRulesTest : public CarTest {
 protected:
  kit::CarController* AirborneCar() {
    kit::CarController* car = SpawnCar("cars/hatchback", {0, 5, 0});
    car->RB()->setIsKinematic(true);
    return car;
  }
};

TEST_F(CarRulesTest, GearRatioTableIncludesReverseNeutralAndTheFinalDrive) {
  auto* go = engine::GameObject::Create("Car");
  go->SetActive(false);
  auto* car = go->AddComponent<kit::CarController>();
  car->Gearbox.GearsRatio = {3.5f, 2.0f, 1.4f};
  car->Gearbox.MainRatio = 4.f;
  car->Gearbox.ReversGearRatio = 3.2f;
  go->SetActive(true);
  ASSERT_EQ(car->AllGearsRatio().size(), 5u);
  const float expected[] = {-12.8f, 0.f, 14.f, 8.f, 5.6f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(car->AllGearsRatio()[static_cast<size_t>(i)], expected[i]);
  EXPECT_EQ(car->MaxMotorTorque(), 0.f) << "no drive wheels, no torque";
}

TEST_F(CarRulesTest, PerWheelTorqueSharesTheEngineAndFollowsCurveRatioAndThrottle) {
  kit::CarController* car = SpawnCar("cars/hatchback");
  ASSERT_EQ(car->DriveWheels().size(), 2u);
  EXPECT_FLOAT_EQ(car->MaxMotorTorque(), car->Engine.MaxMotorTorque / 2.f);
  car->Engine.MotorTorqueFromRpmCurve = engine::AnimationCurve::Constant(0, 10, 1.f);
  Floor();
  Run(0.5f);
  driver->throttle = 1.f;
  Step(0.02f);  // neutral → first, then torque flows on the next step
  Step(0.02f);
  float ratio = car->AllGearsRatio()[2];
  float torque = car->DriveWheels()[0]->Collider()->motorTorque;
  EXPECT_EQ(car->CurrentGear(), 1);
  EXPECT_NEAR(torque, car->MaxMotorTorque() * ratio, 1.f) << "75 × curve 1 × ratio × throttle 1";
}

TEST(WheelSpeedLimiterTest, TorqueFallsToZeroAtTheEngineSpeedTheGearAllowsAndOpposesBeyond) {
  // First gear (ratio 14) at 6000 rpm: limit 428.6 rpm plus a margin of 28.6 rpm.
  const float base = 1050.f;
  struct Case {
    float wheelRpm, expected;
  };
  for (Case c : {Case{300.f, base}, Case{457.f, base}, Case{457.143f, 0.f}, Case{500.f, -98.4f}, Case{-300.f, base}}) {
    float t = kit::CarController::LimitedWheelTorque(base, 6000.f, 14.f, c.wheelRpm);
    EXPECT_NEAR(t, c.expected, 1.f) << c.wheelRpm << " rpm";
  }
  EXPECT_EQ(kit::CarController::LimitedWheelTorque(base, 6000.f, 0.f, 300.f), base) << "neutral: no limit";
}

TEST_F(CarRulesTest, TheEngineCutsOffAtItsLimitAndMayBackfire) {
  kit::CarController* car = AirborneCar();
  car->Engine.ProbabilityBackfire = 1.f;
  int backfires = 0;
  car->BackFireAction.Add([&] { ++backfires; });
  Run(0.2f);
  driver->throttle = 1.f;
  bool sawCutOff = false;
  float afterCut = 0.f;
  for (int i = 0; i < 300 && !sawCutOff; ++i) {
    Step(0.02f);
    if (car->InCutOff()) {
      sawCutOff = true;
      Step(0.02f);
      afterCut = car->EngineRPM();
    }
  }
  ASSERT_TRUE(sawCutOff);
  EXPECT_GE(backfires, 1);
  EXPECT_LT(afterCut, car->Engine.CutOffRPM) << "falling towards " << car->Engine.TargetCutOffRPM;
  Run(0.2f);
  EXPECT_GT(car->EngineRPM(), car->Engine.TargetCutOffRPM - 200.f) << "back up after the cut";
}

TEST_F(CarRulesTest, ShiftsTakeTheirTimeWithoutDriveTorqueAndADamagedEngineHalvesTheThrottle) {
  Floor();
  kit::CarController* car = SpawnCar("cars/hatchback");
  car->EngineDamageableObject->SetDamage(50.f);
  Run(0.5f);
  driver->throttle = 1.f;
  Run(0.5f);
  EXPECT_FLOAT_EQ(car->CurrentAcceleration(), 0.5f);
  car->Gearbox.AutomaticGearBox = false;  // only this one shift
  car->NextGear();
  EXPECT_TRUE(car->InChangeGear());
  Step(0.02f);
  for (const auto& w : car->DriveWheels()) EXPECT_EQ(w->Collider()->motorTorque, 0.f);
  int steps = 0;
  while (car->InChangeGear() && steps < 100) {
    Step(0.02f);
    ++steps;
  }
  EXPECT_NEAR(steps * 0.02f, car->Gearbox.ChangeUpGearTime, 0.041f);
}

TEST_F(CarRulesTest, StandingStillFullRightInputSteersToTheMaximumAtTheCurveRate) {
  Floor();
  kit::CarController* car = SpawnCar("cars/hatchback");
  Run(0.5f);
  driver->steer = 1.f;
  runtime->time().accumulator = 0.0;
  Step(0.02f);  // exactly one fixed step
  // The range is not reduced (not moving forward); the rate is the limit at this speed times the rate
  // curve at the gap to the (ill-defined, standing) velocity angle of this step.
  float rate = car->Steer.SteerLimitCurve.Evaluate(car->CurrentSpeed()) *
               car->Steer.SteerChangeSpeedToVelocity.Evaluate(std::fabs(car->VelocityAngle()));
  EXPECT_NEAR(car->CurrentSteerAngle(), std::min(rate * 0.02f, car->Steer.MaxSteerAngle), 0.05f);
  Run(1.f);
  EXPECT_FLOAT_EQ(car->CurrentSteerAngle(), car->Steer.MaxSteerAngle);
  for (const auto& w : car->SteeringWheels()) EXPECT_FLOAT_EQ(w->Collider()->steerAngle, car->Steer.MaxSteerAngle);
}

}  // namespace
}  // namespace car_test
