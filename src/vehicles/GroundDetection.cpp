#include "vehicles/GroundDetection.h"

#include "core/B.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kit {

const GroundConfigPtr& GroundDetection::GetDefaultGroundConfig() {
  if (!Instance()) {
    kit::ResourcesSettings* resources = B::ResourcesSettings();
    GroundDetection* prototype = resources ? resources->DefaultGroundDetection.get() : nullptr;
    if (prototype) {
      engine::Instantiate(*prototype);
    } else {
      // Without the template the wheels would have no surface at all: make a plain registry with a
      // gripping default, and say why.
      engine::Log::Error("ResourcesSettings.DefaultGroundDetection is not set; a plain GroundDetection is used");
      auto* made = engine::GameObject::Create("GroundDetection")->AddComponent<GroundDetection>();
      made->DefaultGroundConfig->WheelStiffness = 1.f;
    }
    engine::Log::Info("GroundDetection has been created");
  }
  if (GroundDetection* registry = Instance()) return registry->DefaultGroundConfig;
  // The new object could not register (for instance a scene that is not running): a shared fallback.
  static const GroundConfigPtr fallback = [] {
    auto g = std::make_shared<GroundConfig>();
    g->WheelStiffness = 1.f;
    return g;
  }();
  return fallback;
}

IGroundEntity* GroundDetection::GetGroundEntity(engine::GameObject* object) {
  GroundDetection* registry = Instance();
  if (!registry) {
    engine::Log::Error("Scene without GroundDetection");
    return nullptr;
  }
  if (!object) return nullptr;
  auto& cache = registry->GroundsDictionary;
  auto it = cache.find(object->instanceId());
  if (it != cache.end()) return it->second.get();
  IGroundEntity* entity = object->GetComponent<IGroundEntity>();
  cache.emplace(object->instanceId(), engine::Ref<IGroundEntity>(entity));
  return entity;
}

void GroundDetection::Reflect(engine::Fields<GroundDetection>& f) {
  ReflectSingleton(f);
  f.Property<GroundConfig>(
      "DefaultGroundConfig", [](const GroundDetection& g) { return *g.DefaultGroundConfig; },
      [](GroundDetection& g, const GroundConfig& c) { *g.DefaultGroundConfig = c; });
}

}  // namespace kit
