#pragma once
// Tuning of a car's steering and handling help (authored per car template). Curves left empty evaluate
// to 0: no steering rate, no help.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/AnimationCurve.h"

namespace kit {

struct SteerConfig {
  float MaxSteerAngle = 25.f;                        ///< degrees; also the limit of the counter-steer
  bool EnableSteerLimit = true;                      ///< scale the range by SteerLimitCurve while moving forward
  engine::AnimationCurve SteerLimitCurve;            ///< factor by speed (m/s): range (when enabled) and rate
  engine::AnimationCurve SteerChangeSpeedToVelocity;  ///< deg/s by the gap to the velocity angle (towards it)
  engine::AnimationCurve SteerChangeSpeedFromVelocity;  ///< deg/s while sliding and steering away from it
  float MaxVelocityAngleForHelp = 120.f;  ///< degrees; slide help only below
  float MinSpeedForHelp = 1.5f;           ///< m/s; slide help only above, spin on the spot only below
  float HelpDriftIntensity = 0.8f;        ///< degrees of counter-steer per degree of velocity angle
  engine::AnimationCurve HandBrakeAngularHelpCurve;  ///< yaw-rate help by yaw rate (hand-brake turn, spin)
  engine::AnimationCurve AngularHelperCurve;         ///< yaw-rate help by |velocity angle|
  engine::AnimationCurve PositiveChangeIntensity;    ///< factor by |yaw rate| when steering with the turn
  engine::AnimationCurve OppositeChangeIntensity;    ///< factor by |yaw rate| when steering against it

  static void Reflect(engine::Fields<SteerConfig>& f);
};

}  // namespace kit
