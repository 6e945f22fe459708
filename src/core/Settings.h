#pragma once

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/ScriptableObject.h"
#include "engine/core/Ref.h"

namespace kit {

class GameSettings;
class ResourcesSettings;

/// The root settings asset, loaded by the name "Settings".
class Settings : public engine::ScriptableObject {
 public:
  engine::Ref<kit::GameSettings> GameSettings;
  engine::Ref<kit::ResourcesSettings> ResourcesSettings;

  static void Reflect(engine::Fields<Settings>& f);
};

}  // namespace kit
