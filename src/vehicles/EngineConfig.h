#pragma once
// Tuning of a car's engine (authored per car template).

#include "engine/assets/FieldsFwd.h"
#include "engine/math/AnimationCurve.h"

namespace kit {

struct EngineConfig {
  float MaxMotorTorque = 150.f;                   ///< N·m of the whole engine, shared evenly by the drive wheels
  engine::AnimationCurve MotorTorqueFromRpmCurve;  ///< torque factor by engine speed in thousands of rpm
  float MaxRPM = 7000.f;                          ///< upper limit of the engine-speed target
  float MinRPM = 700.f;                           ///< idle; lower limit of the target
  float RPMEngineToRPMWheelsFast = 15.f;          ///< 1/s: follow rate while pulling up to the target, and in cut-off
  float RPMEngineToRPMWheelsSlow = 4.f;           ///< 1/s: follow rate otherwise
  float CutOffRPM = 6800.f;                       ///< reaching it starts a cut-off
  float TargetCutOffRPM = 6400.f;                 ///< engine speed falls towards it during a cut-off
  float CutOffTime = 0.1f;                        ///< s
  bool EnableTurbo = false;
  float TurboIncreaseSpeed = 3.f;     ///< spool-up rate factor
  float TurboDecreaseSpeed = 10.f;    ///< spool-down rate, 1/s
  float TurboAdditionalTorque = 0.2f; ///< torque gain at full turbo (+20 %)
  bool EnableBoost = false;
  float BoostAmount = 2.f;            ///< s of boost in reserve at start
  float BoostAdditionalPower = 1.f;   ///< torque gain while boosting (+100 %)
  float ProbabilityBackfire = 0.2f;   ///< 0..1, on each cut-off and each up-shift
  float RPMToNextGear = 6500.f;       ///< the automatic gearbox shifts up above this
  float RPMToPrevGearDiff = 500.f;    ///< rpm of hysteresis in the down-shift test

  static void Reflect(engine::Fields<EngineConfig>& f);
};

}  // namespace kit
