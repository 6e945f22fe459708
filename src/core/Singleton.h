#pragma once
// The kit's single-instance component base: the first instance that wakes registers itself; a later
// one removes its own T component. Instance() never searches or creates. The slot is a weak handle, so
// after a scene change it reads empty unless the instance was kept alive.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace kit {

template <class T>
class Singleton : public engine::Component {
 public:
  /// Keep the instance's object alive across scene loads.
  bool dontDestroyOnLoad = false;

  static T* Instance() { return _Instance.get(); }

  /// Registration. A subclass that declares its own Awake replaces it entirely.
  void Awake() override {
    if (_Instance) {
      engine::Object::Destroy(GetComponent<T>());
      return;
    }
    _Instance = static_cast<T*>(this);
    if (dontDestroyOnLoad) gameObject().DontDestroyOnLoad();
    AwakeSingleton();
  }

  /// Called at the end of a successful registration.
  virtual void AwakeSingleton() {}

  template <class F>
  static void ReflectSingleton(engine::Fields<F>& f) {
    f("dontDestroyOnLoad", &F::dontDestroyOnLoad);
  }

 protected:
  static inline engine::Ref<T> _Instance;
};

}  // namespace kit
