/*
 * Binds the fields of the settings types to their serialized names and gives access to the loaded
 * root asset. The root is loaded on first request and kept in a shared static reference. Both
 * sub-asset accessors go through it, so each returns null when the root or its own reference is
 * empty.
 */
#include "core/Settings.h"

#include "core/B.h"
#include "core/SceneField.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Serialize.h"
#include "vehicles/VehicleController.h"
#include "control/PlayerController.h"
#include "vehicles/GroundDetection.h"

namespace kit {

void Settings::Reflect(engine::Fields<Settings>& f) {
  f("GameSettings", &Settings::GameSettings)("ResourcesSettings", &Settings::ResourcesSettings);
}

void GameSettings::Reflect(engine::Fields<GameSettings>& f) {
  f("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem)("AvailableVehicles", &GameSettings::AvailableVehicles);
}

void ResourcesSettings::Reflect(engine::Fields<ResourcesSettings>& f) {
  f("PlayerControllerPrefab", &ResourcesSettings::PlayerControllerPrefab)(
      "PlayerControllerPrefab_ForMobile", &ResourcesSettings::PlayerControllerPrefab_ForMobile)(
      "DefaultGroundDetection", &ResourcesSettings::DefaultGroundDetection);
}

void SceneField::Reflect(engine::Fields<SceneField>& f) {
  f("SceneAsset", &SceneField::SceneAsset)("SceneName", &SceneField::SceneName);
}

engine::Ref<kit::Settings> B::_Settings;

// A load that yields nothing leaves the reference empty, so the next call tries again instead of
// remembering the failure.
kit::Settings* B::Settings() {
  if (!_Settings) _Settings = engine::Resources::Load<kit::Settings>("Settings");
  return _Settings.get();
}

kit::GameSettings* B::GameSettings() {
  kit::Settings* s = Settings();
  return s ? s->GameSettings.get() : nullptr;
}

kit::ResourcesSettings* B::ResourcesSettings() {
  kit::Settings* s = Settings();
  return s ? s->ResourcesSettings.get() : nullptr;
}

}  // namespace kit
