#pragma once
// Tuning of a car's gearbox (authored per car template).

#include <vector>

#include "engine/assets/FieldsFwd.h"

namespace kit {

struct GearboxConfig {
  float ChangeUpGearTime = 0.3f;    ///< s without drive torque during an up-shift
  float ChangeDownGearTime = 0.2f;  ///< s without drive torque during a down-shift
  bool AutomaticGearBox = true;
  float MaxForwardSlipToBlockChangeGear = 0.5f;  ///< a drive wheel slipping more than this blocks up-shifts
  std::vector<float> GearsRatio;    ///< forward gears, first gear first
  float MainRatio = 0.f;            ///< final drive
  float ReversGearRatio = 0.f;      ///< reverse gear, given positive

  static void Reflect(engine::Fields<GearboxConfig>& f);
};

}  // namespace kit
