/*
 * Binds the steering tuning to the string keys it is stored under, and does nothing else. No value
 * is checked or clamped on the way in, so the code that steers the car has to cope with angles,
 * speeds and curves exactly as authored.
 */
#include "vehicles/SteerConfig.h"

#include "engine/assets/Serialize.h"

namespace kit {

void SteerConfig::Reflect(engine::Fields<SteerConfig>& f) {
  f("MaxSteerAngle", &SteerConfig::MaxSteerAngle)("EnableSteerLimit", &SteerConfig::EnableSteerLimit)(
      "SteerLimitCurve", &SteerConfig::SteerLimitCurve)("SteerChangeSpeedToVelocity", &SteerConfig::SteerChangeSpeedToVelocity)(
      "SteerChangeSpeedFromVelocity", &SteerConfig::SteerChangeSpeedFromVelocity)(
      "MaxVelocityAngleForHelp", &SteerConfig::MaxVelocityAngleForHelp)("MinSpeedForHelp", &SteerConfig::MinSpeedForHelp)(
      "HelpDriftIntensity", &SteerConfig::HelpDriftIntensity)("HandBrakeAngularHelpCurve", &SteerConfig::HandBrakeAngularHelpCurve)(
      "AngularHelperCurve", &SteerConfig::AngularHelperCurve)("PositiveChangeIntensity", &SteerConfig::PositiveChangeIntensity)(
      "OppositeChangeIntensity", &SteerConfig::OppositeChangeIntensity);
}

}  // namespace kit
