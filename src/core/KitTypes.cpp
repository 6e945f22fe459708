#include "core/KitTypes.h"

#include "control/CustomButton.h"
#include "control/MobileButtonsPanel.h"
#include "control/MobileUI.h"
#include "control/PlayerController.h"
#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "core/Settings.h"
#include "damage/DamageableObject.h"
#include "damage/MoveableDO.h"
#include "display/DisappearingText.h"
#include "display/Menu.h"
#include "display/QualitySwitch.h"
#include "display/TargetFrameSwitch.h"
#include "engine/EngineTypes.h"
#include "engine/assets/Registry.h"
#include "vehicles/GroundDetection.h"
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
      .Component<DamageableObject>("DamageableObject")
      .Component<MoveableDO>("MoveableDO")
      .Component<CustomButton>("CustomButton")
      .Component<MobileUI>("MobileUI")
      .Component<MobileButtonsPanel>("MobileButtonsPanel")
      .Component<Menu>("Menu")
      .Component<TargetFrameSwitch>("TargetFrameSwitch")
      .Component<QualitySwitch>("QualitySwitch")
      .Component<DisappearingText>("DisappearingText");
}

}  // namespace kit
