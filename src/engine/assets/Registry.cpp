/*
 * Stores the registered types and finds them by name or by C++ type. The list owns the entries,
 * and both maps hold plain pointers to them.
 */
#include "engine/assets/Registry.h"

#include <cassert>

#include "engine/core/Log.h"

namespace engine {

Registry& Registry::Get() {
  static Registry registry;
  return registry;
}

void Registry::Insert(std::unique_ptr<TypeInfo> info) {
  auto byName = byName_.find(info->name);
  if (byName != byName_.end()) {
    // Registering the same type again (a second Register call at start-up) is harmless.
    assert(byName->second->type == info->type && "two types registered under one name");
    return;
  }
  // Growing the list moves the unique_ptrs, not the TypeInfo objects, so the pointers in the maps
  // and those handed out by Find stay valid.
  TypeInfo* raw = info.get();
  byName_[raw->name] = raw;
  byType_[raw->type] = raw;
  types_.push_back(std::move(info));
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::Names(TypeKind kind) const {
  std::vector<std::string> out;
  for (const auto& t : types_)
    if (t->kind == kind) out.push_back(t->name);
  return out;
}

}  // namespace engine
