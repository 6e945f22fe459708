/*
 * Ties the kit's classes to text names in the engine's registry, so that code holding only a name
 * can reach the matching type. Everything happens in one function that fills the shared registry,
 * and it needs the full definition of each class, which is why so many headers are included here.
 * A new component needs its header and an entry in the function.
 */
#include "core/KitTypes.h"

#include "camera/CameraController.h"
#include "camera/LookAtComponent.h"
#include "control/CustomButton.h"
#include "control/InitializePlayer.h"
#include "control/MobileButtonsPanel.h"
#include "control/MobileUI.h"
#include "control/PlayerController.h"
#include "control/UserInput.h"
#include "core/GameController.h"
#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "core/Settings.h"
#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/MoveableDO.h"
#include "damage/VehicleDamageController.h"
#include "display/CarStateUI.h"
#include "display/DisappearingText.h"
#include "display/Menu.h"
#include "display/QualitySwitch.h"
#include "display/TargetFrameSwitch.h"
#include "effects/CarLighting.h"
#include "effects/CarSFX.h"
#include "effects/CarVFX.h"
#include "effects/DayNightSwitch.h"
#include "effects/LightObject.h"
#include "effects/VehicleSFX.h"
#include "effects/VehicleVFX.h"
#include "engine/EngineTypes.h"
#include "engine/assets/Registry.h"
#include "vehicles/BikeController.h"
#include "vehicles/BikeWheel.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/ObjectGroundEntity.h"
#include "vehicles/SetCOMRB.h"
#include "vehicles/TerrainGroundEntity.h"
#include "vehicles/TrailerController.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace kit {

// Call this before anything looks up a kit type by name. It registers the engine's own types
// first, so a caller needs only this one call for both sets. Each entry pairs a class with a
// string equal to the class name. The compiler does not check that string: renaming a class leaves
// the old text in place, and changing the text breaks any stored data that uses it.
void RegisterKitTypes() {
  engine::RegisterEngineTypes();
  // Each call hands back the registry, which lets the entries form one chain. Resource is used for
  // the three settings classes, which are assets, and Component for the classes that sit on game
  // objects.
  engine::Registry::Get()
      .Resource<Settings>("Settings")
      .Resource<GameSettings>("GameSettings")
      .Resource<ResourcesSettings>("ResourcesSettings")
      .Component<VehicleController>("VehicleController")
      .Component<GameController>("GameController")
      .Component<CarController>("CarController")
      .Component<TrailerController>("TrailerController")
      .Component<BikeController>("BikeController")
      .Component<SetCOMRB>("SetCOMRB")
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
      .Component<CarLighting>("CarLighting")
      .Component<DayNightSwitch>("DayNightSwitch")
      .Component<CameraController>("CameraController")
      .Component<LookAtComponent>("LookAtComponent")
      .Component<CustomButton>("CustomButton")
      .Component<MobileUI>("MobileUI")
      .Component<MobileButtonsPanel>("MobileButtonsPanel")
      .Component<Menu>("Menu")
      .Component<TargetFrameSwitch>("TargetFrameSwitch")
      .Component<QualitySwitch>("QualitySwitch")
      .Component<DisappearingText>("DisappearingText")
      .Component<CarStateUI>("CarStateUI");
  // Get returns the same registry as above, so these two entries join the others although they
  // stand outside the chain.
  engine::Registry::Get().Component<VehicleDamageController>("VehicleDamageController");
  engine::Registry::Get().Component<DetachableObject>("DetachableObject");
}

}  // namespace kit
