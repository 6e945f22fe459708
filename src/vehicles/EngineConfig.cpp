/*
 * Gives the engine's field visitor a name and a member pointer for each engine tuning value, from
 * torque and rev limits to turbo, boost and shift points.
 */
#include "vehicles/EngineConfig.h"

#include "engine/assets/Serialize.h"

namespace kit {

void EngineConfig::Reflect(engine::Fields<EngineConfig>& f) {
  // Each value is registered on its own and no relation between two of them is checked here. The
  // defaults show one to keep: CutOffRPM 6800 lies above TargetCutOffRPM 6400, so a cut-off pulls
  // the engine speed down, by up to 400 rpm.
  f("MaxMotorTorque", &EngineConfig::MaxMotorTorque)("MotorTorqueFromRpmCurve", &EngineConfig::MotorTorqueFromRpmCurve)(
      "MaxRPM", &EngineConfig::MaxRPM)("MinRPM", &EngineConfig::MinRPM)(
      "RPMEngineToRPMWheelsFast", &EngineConfig::RPMEngineToRPMWheelsFast)(
      "RPMEngineToRPMWheelsSlow", &EngineConfig::RPMEngineToRPMWheelsSlow)("CutOffRPM", &EngineConfig::CutOffRPM)(
      "TargetCutOffRPM", &EngineConfig::TargetCutOffRPM)("CutOffTime", &EngineConfig::CutOffTime)(
      "EnableTurbo", &EngineConfig::EnableTurbo)("TurboIncreaseSpeed", &EngineConfig::TurboIncreaseSpeed)(
      "TurboDecreaseSpeed", &EngineConfig::TurboDecreaseSpeed)("TurboAdditionalTorque", &EngineConfig::TurboAdditionalTorque)(
      "EnableBoost", &EngineConfig::EnableBoost)("BoostAmount", &EngineConfig::BoostAmount)(
      "BoostAdditionalPower", &EngineConfig::BoostAdditionalPower)("ProbabilityBackfire", &EngineConfig::ProbabilityBackfire)(
      "RPMToNextGear", &EngineConfig::RPMToNextGear)("RPMToPrevGearDiff", &EngineConfig::RPMToPrevGearDiff);
}

}  // namespace kit
