#include "core/KitTypes.h"

#include "control/InitializePlayer.h"
#include "control/PlayerController.h"
#include "control/UserInput.h"
#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "core/Settings.h"
#include "damage/DamageableObject.h"
#include "damage/GlassDO.h"
#include "damage/MoveableDO.h"
#include "effects/CarLighting.h"
#include "effects/CarSFX.h"
#include "effects/CarVFX.h"
#include "effects/LightObject.h"
#include "effects/VehicleSFX.h"
#include "effects/VehicleVFX.h"
#include "engine/EngineTypes.h"
#include "engine/assets/Registry.h"
#include "vehicles/BikeWheel.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/ObjectGroundEntity.h"
#include "vehicles/TerrainGroundEntity.h"
#include "vehicles/TrailerController.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace kit {

void RegisterKitTypes() {
  engine::RegisterEngineTypes();
  engine::Registry::Get()
      .Resource<Settings>("Settings")
      .Resource<GameSettings>("GameSettings")
      .Resource<ResourcesSettings>("ResourcesSettings")
      .Component<VehicleController>("VehicleController")
      .Component<CarController>("CarController")
      .Component<TrailerController>("TrailerController")
      .Component<Wheel>("Wheel")
      .Component<BikeWheel>("BikeWheel")
      .Component<InitializePlayer>("InitializePlayer")
      .Component<PlayerController>("PlayerController")
      .Component<UserInput>("UserInput")
      .Component<GroundDetection>("GroundDetection")
      .Component<ObjectGroundEntity>("ObjectGroundEntity")
      .Component<TerrainGroundEntity>("TerrainGroundEntity")
      .Component<DamageableObject>("DamageableObject")
      .Component<MoveableDO>("MoveableDO")
      .Component<GlassDO>("GlassDO")
      .Component<VehicleSFX>("VehicleSFX")
      .Component<CarSFX>("CarSFX")
      .Component<VehicleVFX>("VehicleVFX")
      .Component<CarVFX>("CarVFX")
      .Component<LightObject>("LightObject")
      .Component<CarLighting>("CarLighting");
}

}  // namespace kit
