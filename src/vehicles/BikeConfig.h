#pragma once
// Tuning of a bike's balance, air control and crash detection (authored per bike template). The two
// curves have no useful default: a bike without them neither leans nor corrects its roll.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/AnimationCurve.h"

namespace kit {

struct BikeConfig {
  /// Target lean in degrees by speed (m/s) × the steering fraction (−1..1, positive to the right).
  /// Positive lean is a roll to the left, so a curve that leans into a right turn falls below zero.
  engine::AnimationCurve SpeedRollAngle;
  /// Largest roll rate (rad/s) by |target − lean| in degrees. The balance sets the roll rate to the
  /// lean error in degrees capped by this curve, so below saturation the curve itself is the response.
  engine::AnimationCurve RollAngualrLimit;
  float MaxHeightDiffWheelsForChangeCom = 1.f;  ///< m of front-over-rear height at which a leaned centre of mass is back at COM
  float MaxPitchAngularInAir = 0.02f;   ///< rad/s added to the pitch rate per step in the air at full Pitch
  float MaxYawAngularInAir = 0.02f;     ///< rad/s added to the yaw rate per step with the front wheel up at full steering
  float MaxReverseSpeedForCrash = 5.f;  ///< m/s: rolling backwards faster than this on the ground is a crash
  float MaxSqrGForceForCrash = 100.f;   ///< (m/s)²: a velocity change within one step above this is a crash
  float TargetReverseSpeed = 3.f;       ///< m/s backing up at full brake/reverse in reverse gear

  static void Reflect(engine::Fields<BikeConfig>& f);
};

}  // namespace kit
