#pragma once
// Every type that data files can name registers here once, with its serialised fields. The scene
// loader, Instantiate and the tools all go through it, so adding a field is one line in Reflect().

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/Methods.h"
#include "engine/assets/Serialize.h"
#include "engine/assets/ScriptableObject.h"

namespace engine {

enum class TypeKind { Component, Resource };

struct TypeInfo {
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  TypeKind kind = TypeKind::Component;
  std::function<std::unique_ptr<Object>()> create;
  Fields<Object> fields;  // every serialised field, base classes first
  std::vector<MethodEntry> methods;  // operations data may call by name (ReflectMethods)
  std::function<bool(const Object&)> isInstance;  // the object is a T (or derived from it)

  const MethodEntry* FindMethod(std::string_view method) const {
    for (const auto& m : methods)
      if (m.name == method) return &m;
    return nullptr;
  }
};

class Registry {
 public:
  static Registry& Get();

  /// Registers a component type under `name`. T::Reflect(Fields<T>&) lists its fields (optional).
  template <class T>
  Registry& Component(const char* name) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    Add<T>(name, TypeKind::Component);
    return *this;
  }
  /// Registers a settings resource type.
  template <class T>
  Registry& Resource(const char* name) {
    static_assert(std::is_base_of_v<ScriptableObject, T>);
    Add<T>(name, TypeKind::Resource);
    return *this;
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  const TypeInfo* Of(const Object& o) const { return Find(std::type_index(typeid(o))); }
  std::vector<std::string> Names(TypeKind kind) const;

 private:
  template <class T>
  void Add(const char* name, TypeKind kind) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->kind = kind;
    info->create = [] { return std::make_unique<T>(); };
    info->isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    if constexpr (HasMethods<T>) {
      Methods<T> m;
      T::ReflectMethods(m);
      info->methods = m.entries();
    }
    if constexpr (Reflectable<T>) {
      Fields<T> f;
      T::Reflect(f);
      for (const auto& e : f.entries()) {
        auto read = e.read;
        auto write = e.write;
        auto copy = e.copy;
        info->fields.entries_push(FieldEntry<Object>{
            e.name,
            [read](Object& o, const Json& j, ReadContext& ctx) { read(static_cast<T&>(o), j, ctx); },
            [write](const Object& o, Json& j, const WriteContext& ctx) { write(static_cast<const T&>(o), j, ctx); },
            [copy](const Object& s, Object& d, const CloneContext& ctx) {
              copy(static_cast<const T&>(s), static_cast<T&>(d), ctx);
            },
        });
      }
    }
    Insert(std::move(info));
  }
  void Insert(std::unique_ptr<TypeInfo> info);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

}  // namespace engine
