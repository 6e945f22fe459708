#pragma once

#include <vector>

#include "core/MeasurementSystem.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/assets/ScriptableObject.h"
#include "engine/core/Ref.h"

namespace kit {

class VehicleController;

/// Gameplay-wide settings.
class GameSettings : public engine::ScriptableObject {
 public:
  MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
  /// Every vehicle the game can spawn (templates), identified by their VehicleName.
  std::vector<engine::Ref<VehicleController>> AvailableVehicles;

  static void Reflect(engine::Fields<GameSettings>& f);
};

}  // namespace kit
