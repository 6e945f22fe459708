/*
 * Holds three references in one settings asset; the referenced classes are only forward-declared
 * here, so code that dereferences one must include that class's own header.
 */
#pragma once

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/ScriptableObject.h"
#include "engine/core/Ref.h"

namespace kit {

class PlayerController;
class GroundDetection;

/// Templates that the kit instantiates at run time.
class ResourcesSettings : public engine::ScriptableObject {
 public:
  engine::Ref<PlayerController> PlayerControllerPrefab;
  engine::Ref<PlayerController> PlayerControllerPrefab_ForMobile;
  engine::Ref<GroundDetection> DefaultGroundDetection;

  static void Reflect(engine::Fields<ResourcesSettings>& f);
};

}  // namespace kit
