#pragma once
// The game's single-instance component base. Instance finds or creates the instance on demand (the
// object is kept across scene loads) and refuses once the application is quitting, so callers must
// accept an empty result during shutdown.

#include <string>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Instance() {
    if (applicationIsQuitting) {
      engine::Log::Warning("{} [Ostra.Singleton] is already destroyed. Returning null. Please check HasInstance first "
                           "before accessing instance in destructor.",
                           TypeName());
      return nullptr;
    }
    if (!instance) instance = engine::FindObjectOfType<T>();
    if (!instance) {
      engine::GameObject* go = engine::GameObject::Create(TypeName());
      instance = go->AddComponent<T>();
    }
    return instance.get();
  }
  static bool HasInstance() { return static_cast<bool>(instance); }
  static bool IsDestroyed() { return !instance; }

  void Awake() override {
    if (instance) {
      engine::Object::Destroy(&gameObject());
      return;
    }
    instance = static_cast<T*>(this);
    gameObject().DontDestroyOnLoad();
  }

  void OnApplicationQuit() override {
    instance.reset();
    applicationIsQuitting = true;
    engine::Log::Info("{} [Ostra.Singleton] instance destroyed with the OnApplicationQuit event", TypeName());
  }

  static std::string TypeName() { return engine::detail::ShortTypeName(typeid(T).name()); }

 protected:
  static inline engine::Ref<T> instance;
  static inline bool applicationIsQuitting = false;
};

}  // namespace game
