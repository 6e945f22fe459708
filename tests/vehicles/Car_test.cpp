// Cars on a flat floor, on a fixed clock: rest, acceleration through the gears, braking, reverse, the
// hand brake, reset.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/physics/WheelCollider.h"
#include "vehicles/CarScene.h"

namespace car_test {
namespace {

// The car spawns 5 cm above the floor, so the first three seconds let it drop and settle. The
// reference position is taken after that, and the next three seconds must leave it within a
// centimetre.
TEST_F(CarTest, SettlesOnItsWheelsAndStays) {
  Floor();
  auto* car = SpawnCar("cars/hatchback");
  ASSERT_NE(car, nullptr);
  Run(3.f);
  for (const auto& w : car->Wheels) EXPECT_TRUE(w->IsGrounded());
  float y = car->transform().position().y;
  engine::Vector3 p = car->transform().position();
  Run(3.f);
  EXPECT_LT(car->CurrentSpeed(), 0.02f);
  EXPECT_NEAR(car->transform().position().y, y, 0.005f);
  EXPECT_LT(glm::length(car->transform().position() - p), 0.01f) << "no creep";
  EXPECT_EQ(car->CurrentGear(), 0);
  EXPECT_NEAR(car->EngineRPM(), car->MinRPM(), 50.f);
}

// t100 stays at -1 when 100 km/h is not reached, so a caller has to rule that out before ranking
// times: -1 would sort as the quickest.
struct Sprint {
  float t100 = -1.f;
  float topKmh = 0.f;
  int maxGear = 0;
};

/// Full throttle from a standstill for `seconds`.
Sprint FullThrottle(CarTest& t, kit::CarController* car, ScriptedDriver* driver, float seconds) {
  // The throttle is still fully open on return; a caller that goes on driving has to release it
  // itself.
  Sprint s;
  driver->throttle = 1.f;
  int frames = static_cast<int>(seconds * 60.f);
  for (int i = 0; i < frames; ++i) {
    t.runtime->Frame(1.f / 60.f);
    s.maxGear = std::max(s.maxGear, car->CurrentGear());
    float kmh = car->CurrentSpeed() * 3.6f;
    s.topKmh = std::max(s.topKmh, kmh);
    // Taken once, at the first frame at or above 100 km/h. The frame has already run, hence i + 1:
    // i = 599 gives 10 s.
    if (s.t100 < 0.f && kmh >= 100.f) s.t100 = static_cast<float>(i + 1) / 60.f;
  }
  return s;
}

TEST_F(CarTest, FullThrottleShiftsUpThroughTheGearsToAPlausibleTopSpeed) {
  Floor();
  auto* car = SpawnCar("cars/hatchback");
  Run(1.f);
  std::vector<int> gears;
  // Registered after the settling second, so the list starts with the shift out of neutral.
  car->OnChangeGearAction.Add([&](int g) { gears.push_back(g); });
  Sprint s = FullThrottle(*this, car, driver, 45.f);
  EXPECT_EQ(gears.front(), 1);
  // A drop of one gear passes (4 to 3), a drop of two fails (4 to 2); upward steps of any size
  // pass.
  for (size_t i = 1; i < gears.size(); ++i) EXPECT_GE(gears[i], gears[i - 1] - 1) << "no skipped down-shifts";
  EXPECT_GE(s.maxGear, 4);
  // The lower bound also fails a run that never reached 100 km/h, since t100 is then -1.
  EXPECT_GT(s.t100, 8.f);
  EXPECT_LT(s.t100, 15.f);
  EXPECT_GT(s.topKmh, 150.f);
  EXPECT_LT(s.topKmh, 220.f);
}

TEST_F(CarTest, TheFourCarsAccelerateInTheOrderTheirTuningImplies) {
  // Power to weight: the muscle car and the coupé are quick, the pickup heavy, the hatchback slow.
  const char* cars[] = {"cars/muscle", "cars/coupe", "cars/pickup", "cars/hatchback"};
  std::vector<float> times;
  for (const char* path : cars) {
    runtime.reset();  // one runtime at a time
    runtime = std::make_unique<engine::Runtime>();
    // SpawnCar loads templates through this pointer, so it must point into the new runtime before
    // the next car is spawned.
    assets = &engine::Assets::Install(*runtime, AssetRoot());
    Floor();
    auto* car = SpawnCar(path);
    ASSERT_NE(car, nullptr) << path;
    Run(1.f);
    Sprint s = FullThrottle(*this, car, driver, 40.f);
    std::printf("%-15s 0-100 km/h %5.2f s, top %5.1f km/h, gear %d\n", path, s.t100, s.topKmh, s.maxGear);
    // Stops here because -1 would satisfy the less-than checks below.
    ASSERT_GT(s.t100, 0.f) << path;
    times.push_back(s.t100);
  }
  // The muscle car and the coupé are each compared with the pickup, not with each other.
  EXPECT_LT(times[0], times[2]);
  EXPECT_LT(times[1], times[2]);
  EXPECT_LT(times[2], times[3]);
}

TEST_F(CarTest, BrakingFrom100StopsWithinAPlausibleDistance) {
  Floor();
  auto* car = SpawnCar("cars/hatchback");
  Run(1.f);
  driver->throttle = 1.f;
  while (car->CurrentSpeed() * 3.6f < 100.f) Step(1.f / 60.f);
  driver->throttle = 0.f;
  driver->brake = 1.f;
  engine::Vector3 start = car->transform().position();
  float t = 0.f;
  // Uses the signed forward velocity because a held brake pedal selects reverse at a standstill;
  // the loop ends before or as the car starts backwards. The 10 s cap ends a run that never stops,
  // which then fails the 6 s check.
  while (car->RB()->velocity().z > 0.1f && t < 10.f) {
    Step(1.f / 60.f);
    t += 1.f / 60.f;
  }
  float distance = glm::length(car->transform().position() - start);
  EXPECT_LT(t, 6.f);
  // From 27.8 m/s, stopping in 25 m takes a mean deceleration of about 15.4 m/s², and in 75 m
  // about 5.1 m/s².
  EXPECT_GT(distance, 25.f) << "tyres have limits";
  EXPECT_LT(distance, 75.f);
  EXPECT_LT(std::fabs(car->transform().position().x - start.x), 1.5f) << "it stops straight";
}

TEST_F(CarTest, TheBrakePedalReversesFromAStandstillAndTheAcceleratorBrakesTheReversingCar) {
  Floor();
  auto* car = SpawnCar("cars/hatchback");
  Run(1.f);
  driver->brake = 1.f;  // from a standstill the brake pedal drives backwards
  Run(3.f);
  EXPECT_EQ(car->CurrentGear(), -1);
  EXPECT_LT(car->RB()->velocity().z, -2.f);
  EXPECT_EQ(car->VehicleDirection(), -1);
  driver->brake = 0.f;
  driver->throttle = 1.f;  // while reversing, the accelerator is the brake
  float before = car->CurrentSpeed();
  Run(0.5f);
  // Speed counts as positive while reversing, so braking shows as a drop of more than 1 m/s.
  EXPECT_LT(car->CurrentSpeed(), before - 1.f);
  Run(6.f);  // once the wheels stop, the gearbox goes through neutral into first and drives forward
  EXPECT_GE(car->CurrentGear(), 1);
  EXPECT_GT(car->RB()->velocity().z, 1.f);
}

TEST_F(CarTest, TheHandBrakeLocksTheRearAndTurnsTheCar) {
  Floor();
  auto* car = SpawnCar("cars/hatchback");
  Run(1.f);
  driver->throttle = 1.f;
  while (car->CurrentSpeed() * 3.6f < 60.f) Step(1.f / 60.f);
  driver->throttle = 0.f;
  driver->handBrake = true;
  driver->steer = 1.f;
  float heading0 = car->transform().eulerAngles().y;
  Run(0.5f);
  for (const auto& w : car->Wheels) {
    if (w->HandBrakeWheel) {
      EXPECT_LT(std::fabs(w->RPM()), 5.f) << "locked";
    }
  }
  Run(1.f);
  // DeltaAngle wraps, so going from 359° to 60° counts as 61° to the right. A spin past 180° would
  // come out negative, which limits how long this test can run.
  float turned = engine::Mathf::DeltaAngle(heading0, car->transform().eulerAngles().y);
  EXPECT_GT(turned, 45.f) << "a hand-brake turn to the right";
  EXPECT_GT(std::fabs(car->VelocityAngle()), 10.f) << "the tail slid out";
}

TEST_F(CarTest, AResetFromTheRoofPutsItUprightTwoUnitsHigherWithItsHeading) {
  Floor();
  auto* car = SpawnCar("cars/hatchback");
  car->transform().SetPositionAndRotation({0, 1.6f, 0}, engine::Quat::Euler(0, 30, 180));
  Run(3.f);
  engine::Vector3 before = car->transform().position();
  float yawBefore = car->transform().eulerAngles().y;
  // A roll of 179° or 181° gives differences of opposite sign, so the absolute value is compared.
  EXPECT_NEAR(std::fabs(engine::Mathf::DeltaAngle(car->transform().eulerAngles().z, 0.f)), 180.f, 10.f) << "on its roof";
  int resets = 0;
  car->ResetVehicleAction.Add([&] { ++resets; });
  car->ResetVehicle();
  EXPECT_EQ(resets, 1);
  engine::Vector3 e = car->transform().eulerAngles();
  // Checked before another frame runs, as gravity would already have begun to lower the car.
  EXPECT_NEAR(car->transform().position().y, before.y + 2.f, 1e-4);
  EXPECT_NEAR(e.x, 0.f, 1e-3);
  EXPECT_NEAR(e.z, 0.f, 1e-3);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(e.y, yawBefore), 0.f, 1e-2);
  EXPECT_EQ(car->CurrentGear(), 0);
  Run(3.f);
  for (const auto& w : car->Wheels) EXPECT_TRUE(w->IsGrounded()) << "back on its wheels";
}

}  // namespace
}  // namespace car_test
