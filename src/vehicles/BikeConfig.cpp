/*
 * Binds the bike's tuning values, two curves and six numbers, to the names they have in authored
 * data. The strings must match that data letter for letter, whatever their spelling.
 */
#include "vehicles/BikeConfig.h"

#include "engine/assets/Serialize.h"

namespace kit {

void BikeConfig::Reflect(engine::Fields<BikeConfig>& f) {
  f("SpeedRollAngle", &BikeConfig::SpeedRollAngle)("RollAngualrLimit", &BikeConfig::RollAngualrLimit)(
      "MaxHeightDiffWheelsForChangeCom", &BikeConfig::MaxHeightDiffWheelsForChangeCom)(
      "MaxPitchAngularInAir", &BikeConfig::MaxPitchAngularInAir)("MaxYawAngularInAir", &BikeConfig::MaxYawAngularInAir)(
      "MaxReverseSpeedForCrash", &BikeConfig::MaxReverseSpeedForCrash)(
      "MaxSqrGForceForCrash", &BikeConfig::MaxSqrGForceForCrash)("TargetReverseSpeed", &BikeConfig::TargetReverseSpeed);
}

}  // namespace kit
