#pragma once
// The vehicle base: the rigid-body vehicle with its name and common state. (The driving model arrives
// with the vehicle work; this holds what settings and the game controller already read.)

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace kit {

class VehicleController : public engine::Component {
 public:
  /// Identifies the vehicle's template in GameSettings.AvailableVehicles.
  std::string VehicleName;

  static void Reflect(engine::Fields<VehicleController>& f);
};

}  // namespace kit
