#pragma once
// Shared pieces of the car rig generator: the layout being read and small JSON builders. Each group of
// components (body and wheels, damage, effects) adds itself to the car in its own source file.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace carrig {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& msg);
json Vec(const json& v);
json Sub(const json& a, const json& b);
json Ref(const std::string& path);
/// Mesh renderer materials for a mesh's primitives, in order.
json Materials(const json& primitives);
json MeshComponents(const std::string& meshAsset, const json& primitives, bool castShadows = true);

/// What every part of the rig needs: the layout, the car's root name and the mesh file.
struct Rig {
  json layout;
  std::string where;  ///< the layout file (for messages)
  std::string root;   ///< name of the car's root object
  std::string mesh;   ///< the .glb asset
  std::map<std::string, json> meshes;  ///< layout meshes by name

  const json& Need(const json& j, const char* key) const;
  const json& MeshOf(const std::string& name) const;
  std::string M(const std::string& name) const { return mesh + "#" + name; }
  /// Path of an object below the root ("Body/Door_FL" gives "Hatchback/Body/Door_FL").
  std::string Path(const std::string& below) const { return root + "/" + below; }
};

/// The car's object tree: body, parts, glass, lamps, wheels, anchors and the engine part.
json BuildBody(const Rig& rig);
/// Deformation controller, detachable parts, breakable glass and the collision hull's own node.
void AddDamage(const Rig& rig, json& car);
/// The car's sounds, particles, skid marks and lamps (tools/carrig/Effects.cpp).
void AddEffects(const Rig& rig, json& car);

/// Finds a child object by name in a JSON object node (nullptr when missing).
json* FindChild(json& node, const std::string& name);
/// Finds an object by its path of names below `node` ("Body/Door_FL").
json* FindPath(json& node, const std::string& path);
/// The component of a type on an object node (added when missing).
json& ComponentOf(json& node, const std::string& type);

}  // namespace carrig
