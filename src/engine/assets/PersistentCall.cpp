/*
 * Reads, writes, copies and runs one authored call, which ties a target component to a method
 * found in the registry. Read turns the JSON into a target, a method entry and an argument, and
 * reports a mismatch through ctx.Fail while loading. Invoke then needs no lookup by name: it
 * passes the argument to the stored entry. CallArgKey links the method's kind to its JSON key, so
 * Read and Write agree on where the argument is.
 */
#include "engine/assets/PersistentCall.h"

#include <exception>

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

// An empty string, not null, stands for "no argument", so callers can test the first character.
const char* CallArgKey(CallArgKind kind) {
  switch (kind) {
    case CallArgKind::Int: return "int";
    case CallArgKind::Float: return "float";
    case CallArgKind::Bool: return "bool";
    case CallArgKind::String: return "string";
    case CallArgKind::Object: return "object";
    case CallArgKind::None: break;
  }
  return "";
}

void PersistentCall::Invoke() const {
  Component* c = target.get();
  if (!c || !method) {
    Log::Warning("a call of {} has no target any more", call);
    return;
  }
  // An exception from the method ends here as a log line and does not reach the caller of Invoke.
  // The second handler catches thrown values that do not derive from std::exception.
  try {
    method->invoke(*c, argument);
  } catch (const std::exception& e) {
    Log::Error("[{}] {} threw: {}", c->objectName(), call, e.what());
  } catch (...) {
    Log::Error("[{}] {} threw", c->objectName(), call);
  }
}

// Relies on ctx.Fail throwing: the code after each check uses what was checked. The output is
// assigned at the very end, so a failed read leaves it unchanged.
void Serializer<PersistentCall>::Read(PersistentCall& c, const Json& j, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail(fmt::format("expected a call object, got {}", detail::JsonTypeName(j)));
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k != "target" && k != "call" && k != "int" && k != "float" && k != "bool" && k != "string" && k != "object")
      ctx.Fail(fmt::format("unknown key \"{}\" in a call (expected target, call and at most one of int, float, "
                           "bool, string, object)",
                           k));
  }
  if (!j.contains("call") || !j["call"].is_string()) ctx.Fail("a call needs \"call\": \"Type.Method\"");
  std::string call = j["call"].get<std::string>();
  auto dot = call.find('.');
  // Both halves must be non-empty: "MainMenu.ShowPanel" splits at index 8, while ".ShowPanel" and
  // "MainMenu." are refused.
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
    ctx.Fail(fmt::format("\"{}\" is not \"Type.Method\"", call));
  std::string typeName = call.substr(0, dot), methodName = call.substr(dot + 1);
  const TypeInfo* type = Registry::Get().Find(typeName);
  if (!type || type->kind != TypeKind::Component) ctx.Fail(fmt::format("unknown component type \"{}\"", typeName));
  const MethodEntry* method = type->FindMethod(methodName);
  if (!method) {
    std::string names;
    for (const auto& m : type->methods) names += (names.empty() ? "" : ", ") + m.name;
    ctx.Fail(fmt::format("{} has no callable method \"{}\" ({})", typeName, methodName,
                         names.empty() ? "it has none" : "it has: " + names));
  }

  if (!j.contains("target")) ctx.Fail("a call needs a \"target\" object reference");
  const Json& t = j["target"];
  if (!t.is_object() || !t.contains("ref") || !t["ref"].is_string() || t.size() != 1)
    ctx.Fail("\"target\" must be {\"ref\": \"path/of/object\"}");
  std::string error;
  GameObject* go = ctx.resolver->ResolvePath(t["ref"].get<std::string>(), error);
  if (!go) ctx.Fail(error);
  Component* found = nullptr;
  // The reference names an object, so the component is found by type. Derived types match too, and
  // with several matches the first in component order is taken.
  for (const auto& comp : go->components())
    if (type->isInstance(*comp)) {
      found = comp.get();
      break;
    }
  if (!found) ctx.Fail(fmt::format("\"{}\" has no {} to call", t["ref"].get<std::string>(), typeName));

  // For a method without an argument this is "", which equals none of the five keys, so any
  // argument key is refused.
  const char* want = CallArgKey(method->kind);
  for (const char* k : {"int", "float", "bool", "string", "object"})
    if (j.contains(k) && std::string(k) != want)
      ctx.Fail(*want ? fmt::format("{} takes \"{}\", not \"{}\"", call, want, k)
                     : fmt::format("{} takes no argument (got \"{}\")", call, k));
  CallArgument arg;
  if (*want) {
    if (!j.contains(want)) ctx.Fail(fmt::format("{} needs its argument \"{}\"", call, want));
    FieldScope scope(ctx, want);
    const Json& a = j[want];
    switch (method->kind) {
      case CallArgKind::Int: Serializer<int>::Read(arg.intValue, a, ctx); break;
      case CallArgKind::Float: Serializer<float>::Read(arg.floatValue, a, ctx); break;
      case CallArgKind::Bool: Serializer<bool>::Read(arg.boolValue, a, ctx); break;
      case CallArgKind::String: Serializer<std::string>::Read(arg.stringValue, a, ctx); break;
      case CallArgKind::Object: Serializer<Ref<GameObject>>::Read(arg.objectValue, a, ctx); break;
      case CallArgKind::None: break;
    }
  }
  c.target = Ref<Component>(found);
  c.call = std::move(call);
  // Points into the registry's TypeInfo, so that type's method list must stay unchanged while
  // calls refer to it.
  c.method = method;
  c.argument = std::move(arg);
}

void Serializer<PersistentCall>::Write(const PersistentCall& c, Json& j, const WriteContext& ctx) {
  j = Json::object();
  Component* comp = c.target.get();
  // Writes the component's object, not the component; Read finds the component again from the type
  // name in "call".
  j["target"] = ctx.RefToJson(comp ? static_cast<const Object*>(&comp->gameObject()) : nullptr);
  j["call"] = c.call;
  if (!c.method) return;
  const char* key = CallArgKey(c.method->kind);
  switch (c.method->kind) {
    case CallArgKind::Int: j[key] = c.argument.intValue; break;
    case CallArgKind::Float: j[key] = c.argument.floatValue; break;
    case CallArgKind::Bool: j[key] = c.argument.boolValue; break;
    case CallArgKind::String: j[key] = c.argument.stringValue; break;
    case CallArgKind::Object: j[key] = ctx.RefToJson(c.argument.objectValue.object()); break;
    case CallArgKind::None: break;
  }
}

void Serializer<PersistentCall>::Copy(const PersistentCall& s, PersistentCall& d, const CloneContext& ctx) {
  d.call = s.call;
  d.method = s.method;
  d.argument = s.argument;
  // The references go last: the plain assignment of the argument above still holds the original's
  // object, and this step replaces it with the one chosen through the clone context.
  Serializer<Ref<Component>>::Copy(s.target, d.target, ctx);
  Serializer<Ref<GameObject>>::Copy(s.argument.objectValue, d.argument.objectValue, ctx);
}

}  // namespace engine
