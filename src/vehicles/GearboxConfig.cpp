/*
 * Registers the gearbox tuning by name with the engine's field visitor.
 */
#include "vehicles/GearboxConfig.h"

#include "engine/assets/Serialize.h"

namespace kit {

void GearboxConfig::Reflect(engine::Fields<GearboxConfig>& f) {
  // GearsRatio goes in as one whole list, first gear first, so its length sets the number of
  // forward gears.
  f("ChangeUpGearTime", &GearboxConfig::ChangeUpGearTime)("ChangeDownGearTime", &GearboxConfig::ChangeDownGearTime)(
      "AutomaticGearBox", &GearboxConfig::AutomaticGearBox)(
      "MaxForwardSlipToBlockChangeGear", &GearboxConfig::MaxForwardSlipToBlockChangeGear)(
      "GearsRatio", &GearboxConfig::GearsRatio)("MainRatio", &GearboxConfig::MainRatio)(
      "ReversGearRatio", &GearboxConfig::ReversGearRatio);
}

}  // namespace kit
