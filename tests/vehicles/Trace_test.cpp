/*
 * Holds one car at full throttle for 30 s and prints its speed, drivetrain, first driven wheel and
 * attitude for a person to read; nothing is asserted.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include "engine/physics/WheelCollider.h"
#include "vehicles/CarScene.h"
namespace car_test {
TEST_F(CarTest, DISABLED_Trace) {
  Floor();
  // The CAR environment variable picks the template, for example cars/hatchback, without a
  // rebuild.
  auto* car = SpawnCar(getenv("CAR"));
  Run(1.f);
  driver->throttle = 1.f;
  for (int i = 0; i < 60 * 30; ++i) {
    Step(1.f / 60.f);
    // One line per 60 steps, or one simulated second; the line marked t=0 already follows the
    // first step.
    if (i % 60 == 0) {
      auto* w = car->DriveWheels()[0].get();
      std::printf("t=%5.2f v=%5.1f gear=%d rpm=%5.0f target=%5.0f wheelrpm=%6.1f slip=%.3f torque=%6.1f turbo=%.2f comp=%.3f chg=%d cut=%d eul=%.0f,%.0f,%.0f va=%.1f steer=%.1f y=%.2f\n", i / 60.f,
                  car->CurrentSpeed()*3.6f, car->CurrentGear(), car->EngineRPM(), car->TargetRPM(), w->RPM(), w->GetHit().forwardSlip,
                  w->Collider()->motorTorque, car->CurrentTurbo(), w->Collider()->compression(), car->InChangeGear(), car->InCutOff(), car->transform().eulerAngles().x, car->transform().eulerAngles().y, car->transform().eulerAngles().z, car->VelocityAngle(), car->CurrentSteerAngle(), car->transform().position().y);
    }
  }
}
}
