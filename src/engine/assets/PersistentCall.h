#pragma once
// One authored call of an operation on a component of the same file: what a button's "onClick" list
// holds. In data:
//
//   {"target": {"ref": "Canvas/Menu"}, "call": "MainMenu.ShowPanel", "object": {"ref": "Canvas/Settings"}}
//   {"target": {"ref": "Canvas/Levels"}, "call": "LevelSelection.SelectMode", "int": 2}
//
// "call" is the registered type name and one of its ReflectMethods entries; the argument key ("int",
// "float", "bool", "string", "object") must match the method's signature and is left out for
// methods without one. Every part is checked when the file is read: an unknown type or method, a
// target without that component or a wrong argument is a load error naming the file, the object and
// the field. Instantiate remaps a target (and an object argument) inside the copied tree.

#include <string>

#include "engine/assets/Methods.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {

struct PersistentCall {
  Ref<Component> target;
  std::string call;  ///< "Type.Method"
  const MethodEntry* method = nullptr;
  CallArgument argument;

  /// Calls the method; a target that is gone is logged and skipped, a method that throws is logged.
  void Invoke() const;
};

template <>
struct Serializer<PersistentCall> {
  static void Read(PersistentCall& c, const Json& j, ReadContext& ctx);
  static void Write(const PersistentCall& c, Json& j, const WriteContext& ctx);
  static void Copy(const PersistentCall& s, PersistentCall& d, const CloneContext& ctx);
};

}  // namespace engine
