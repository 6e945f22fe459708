#include "core/KitTypes.h"

#include "control/PlayerController.h"
#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "core/Settings.h"
#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "engine/EngineTypes.h"
#include "engine/assets/Registry.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/ObjectGroundEntity.h"
#include "vehicles/TerrainGroundEntity.h"
#include "vehicles/VehicleController.h"

namespace kit {

void RegisterKitTypes() {
  engine::RegisterEngineTypes();
  engine::Registry::Get()
      .Resource<Settings>("Settings")
      .Resource<GameSettings>("GameSettings")
      .Resource<ResourcesSettings>("ResourcesSettings")
      .Component<VehicleController>("VehicleController")
      .Component<PlayerController>("PlayerController")
      .Component<GroundDetection>("GroundDetection")
      .Component<ObjectGroundEntity>("ObjectGroundEntity")
      .Component<TerrainGroundEntity>("TerrainGroundEntity")
      .Component<DamageableObject>("DamageableObject")
      .Component<MoveableDO>("MoveableDO");
}

}  // namespace kit
