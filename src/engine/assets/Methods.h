#pragma once
// Operations of a component that data can call by name: a button's "onClick" list (PersistentCall)
// names "Type.Method" with at most one authored argument. A type lists them once, next to Reflect:
//
//   static void ReflectMethods(engine::Methods<MainMenu>& m);  // declared in the class
//   void MainMenu::ReflectMethods(engine::Methods<MainMenu>& m) {
//     m("Btn_Play", &MainMenu::Btn_Play)("ShowPanel", &MainMenu::ShowPanel);
//   }
//
// Signatures: void(), void(int), void(float), void(bool), void(const std::string&) and
// void(GameObject*) (the argument is an object of the same file). Methods of a base class may be
// listed by a derived type.

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

enum class CallArgKind { None, Int, Float, Bool, String, Object };

/// The authored argument of one call (only the member of the method's kind is used).
struct CallArgument {
  int intValue = 0;
  float floatValue = 0.f;
  bool boolValue = false;
  std::string stringValue;
  Ref<GameObject> objectValue;
};

struct MethodEntry {
  std::string name;
  CallArgKind kind = CallArgKind::None;
  /// Calls the method on `target`, which must be an instance of the registered type.
  std::function<void(Object& target, const CallArgument& arg)> invoke;
};

/// The JSON key that carries an argument of `kind` ("int", "float", "bool", "string", "object"), or "".
const char* CallArgKey(CallArgKind kind);

template <class T>
class Methods {
 public:
  template <class C>
    requires std::is_base_of_v<C, T>
  Methods& operator()(const char* name, void (C::*fn)()) {
    return Add(name, CallArgKind::None, [fn](T& t, const CallArgument&) { (t.*fn)(); });
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  Methods& operator()(const char* name, void (C::*fn)(int)) {
    return Add(name, CallArgKind::Int, [fn](T& t, const CallArgument& a) { (t.*fn)(a.intValue); });
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  Methods& operator()(const char* name, void (C::*fn)(float)) {
    return Add(name, CallArgKind::Float, [fn](T& t, const CallArgument& a) { (t.*fn)(a.floatValue); });
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  Methods& operator()(const char* name, void (C::*fn)(bool)) {
    return Add(name, CallArgKind::Bool, [fn](T& t, const CallArgument& a) { (t.*fn)(a.boolValue); });
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  Methods& operator()(const char* name, void (C::*fn)(const std::string&)) {
    return Add(name, CallArgKind::String, [fn](T& t, const CallArgument& a) { (t.*fn)(a.stringValue); });
  }
  template <class C>
    requires std::is_base_of_v<C, T>
  Methods& operator()(const char* name, void (C::*fn)(GameObject*)) {
    return Add(name, CallArgKind::Object, [fn](T& t, const CallArgument& a) { (t.*fn)(a.objectValue.get()); });
  }

  const std::vector<MethodEntry>& entries() const { return entries_; }

 private:
  Methods& Add(const char* name, CallArgKind kind, std::function<void(T&, const CallArgument&)> call) {
    entries_.push_back(MethodEntry{name, kind, [call](Object& o, const CallArgument& a) {
                                     call(static_cast<T&>(dynamic_cast<T&>(o)), a);
                                   }});
    return *this;
  }
  std::vector<MethodEntry> entries_;
};

template <class T>
concept HasMethods = requires(Methods<T>& m) { T::ReflectMethods(m); };

}  // namespace engine
