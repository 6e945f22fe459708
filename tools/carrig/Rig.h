#pragma once
// Shared pieces of the car rig generator: the layout being read and small JSON builders. Each group of
// components (body and wheels, damage, effects) adds itself to the car in its own source file.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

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
  /// Where a mesh's node sits below the root: its entry in `nodePaths`, else Body/[parent/]name.
  std::string NodePath(const std::string& mesh) const;
  std::map<std::string, std::string> nodePaths;  ///< set by rigs that place meshes elsewhere than under Body
};

/// What differs between the vehicles that share the damage and effects set-up.
struct RigOptions {
  /// Subtrees below the root that are not dented (wheels and whatever spins or steers with them).
  std::vector<std::string> undented = {"WheelViews"};
  /// A car or a bike: engine sounds, exhaust, back-fires, boost and smoke. Without it (a trailer) the
  /// vehicle gets the plain vehicle sounds and particles: tyres, impacts, scrapes.
  bool engine = true;
  /// Tail-pipe outlets (vehicle space); empty: one each side at the tail, from the bounds.
  std::vector<json> exhausts;
  /// Where smoke from a damaged engine comes out; null: from under the bonnet.
  json smokeAt;
};

/// The car's object tree: body, parts, glass, lamps, wheels, anchors, the tow ball and the engine part.
json BuildBody(const Rig& rig);
/// A bike's tree (tools/carrig/BikeRig.cpp): body, steering head with fork and front wheel, swing-arm with
/// rear wheel, rider, wheels, lean points. Fills `options` with what its damage and effects need.
json BuildBike(Rig& rig, RigOptions& options);
/// A trailer's tree (tools/carrig/TrailerRig.cpp): body, coupler volume, drawbar, support leg, wheels.
json BuildTrailer(Rig& rig, RigOptions& options);
/// Deformation controller, detachable parts, breakable glass and the collision hull's own node.
void AddDamage(const Rig& rig, json& car, const RigOptions& options = {});
/// The vehicle's sounds, particles, skid marks and lamps (tools/carrig/Effects.cpp).
void AddEffects(const Rig& rig, json& car, const RigOptions& options = {});
/// Mesh renderer and filter of a mesh of the layout, by name.
json MeshOfLayout(const Rig& rig, const std::string& name, bool castShadows = true);

/// Finds a child object by name in a JSON object node (nullptr when missing).
json* FindChild(json& node, const std::string& name);
/// Finds an object by its path of names below `node` ("Body/Door_FL").
json* FindPath(json& node, const std::string& path);
/// The component of a type on an object node (added when missing).
json& ComponentOf(json& node, const std::string& type);

}  // namespace carrig
