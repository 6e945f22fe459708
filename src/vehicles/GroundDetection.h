#pragma once
// The scene's registry of ground surfaces: the default surface of everything without a surface
// component, and a cache of which object has which surface component (objects without one are cached
// too, so a wheel's per-step lookup never searches components twice).

#include <cstdint>
#include <unordered_map>

#include "core/Singleton.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/IGroundEntity.h"

namespace engine {
class GameObject;
}

namespace kit {

class GroundDetection : public Singleton<GroundDetection> {
 public:
  GroundConfigPtr DefaultGroundConfig = std::make_shared<GroundConfig>();
  /// Object (by instance id, never reused) → its surface component, or an empty handle for none.
  std::unordered_map<uint64_t, engine::Ref<IGroundEntity>> GroundsDictionary;

  /// The registry's default surface, creating the registry from ResourcesSettings.DefaultGroundDetection
  /// when the scene has none.
  static const GroundConfigPtr& GetDefaultGroundConfig();
  /// The surface component of a scene object, or null (also when the scene has no registry).
  static IGroundEntity* GetGroundEntity(engine::GameObject* object);

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<GroundDetection>& f);
};

}  // namespace kit
