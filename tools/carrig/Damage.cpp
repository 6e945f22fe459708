// The damage set-up of the rig: the deformation controller on the root, the collision hull on a node of
// its own (so that the visible body and the hull are dented as two meshes by the same hits), the doors,
// bonnet, boot lid and bumpers as detachable parts hinged by the layout's candidate joints, and the
// windows as breakable glass. Lamps are left to the lights (they become lamp objects there). Per-car
// tuning (the distance curve, forces, loose and break forces) lives in the car templates.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "Rig.h"
#include "carmesh/GlbFile.h"

namespace carrig {

namespace {

/// Default strength per kind of part, in the deformation controller's hit-power units (a head-on hit
/// of v m/s gives about 0.6·v at the contact). Bumpers give first, doors last.
struct PartTuning {
  double looseForce;  ///< accumulated hit power that makes the part loose
  double breakForce;  ///< N on the hinge that tears it off
};

/// Hinge loads measured in the crash-test scene with unbreakable hinges (hatchback): a bumper loosened
/// at 50 km/h sees up to ~2100 N (landing after the ramp), at 100 km/h 2000-4700 N; a bonnet loosened
/// at 100 km/h 1700-5200 N. A hanging part weighs 60-230 N and sees a few times that on bumps.
PartTuning TuningOf(const std::string& mesh) {
  auto starts = [&](const char* prefix) { return mesh.rfind(prefix, 0) == 0; };
  if (starts("Bumper")) return {6.0, 2500.0};
  if (mesh == "Hood" || mesh == "Trunk") return {10.0, 1200.0};
  // A bike's plastic panels and bags, a trailer's mudguards: light, on a few bolts.
  if (starts("Fairing") || starts("SidePanel") || starts("TailCowl") || starts("Mudguard")) return {7.0, 900.0};
  if (starts("Saddlebag") || starts("RearFender")) return {9.0, 1200.0};
  // A trailer's drop sides and door, and the crate strapped on a flatbed.
  if (starts("Side_") || mesh == "Door_Rear") return {5.0, 2500.0};
  if (mesh == "Cargo") return {6.0, 1500.0};
  return {16.0, 3000.0};  // doors
}

json Joint(const json& j) {
  return {{"hingeAnchor", Vec(j.at("anchor"))},
          {"hingeAxis", Vec(j.at("axis"))},
          {"useLimits", j.value("useLimits", false)},
          {"minLimit", j.value("minLimit", 0.0)},
          {"maxLimit", j.value("maxLimit", 0.0)},
          {"bounciness", 0.1}};
}

/// The collision mesh cut into a left and a right half, each an inline point set for a hull of its own.
/// One hull of the whole car, cut down to the hull's budget of points, loses the car's symmetry: a
/// head-on hit on a flat wall then spun the car at 6 rad/s. The halves share the centre line, so they
/// leave no gap; a side hit rebuilds only its half. Two halves of a box weigh and turn like the box, so
/// the car's mass properties (and its handling) stay those of one hull; cutting it into lengths as well
/// made it turn 20 % more easily.
json HullPieces(const Rig& r) {
  std::filesystem::path glb = std::filesystem::path(r.where).parent_path() /
                              std::filesystem::path(r.mesh).filename();
  carmesh::GlbScene scene;
  try {
    scene = carmesh::GlbFile::Read(glb);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  const carmesh::MeshData* mesh = scene.FindMesh("Collision");
  const carmesh::MeshData* shell = scene.FindMesh("Body");
  if (!mesh || mesh->positions.empty()) Fail(glb.string() + ": no \"Collision\" mesh");
  if (!shell || shell->positions.empty()) Fail(glb.string() + ": no \"Body\" mesh");
  // The collision mesh dips to 3-7 cm above the road round the wheel arches (pushed out over the
  // arch liners); a hull down there scrapes the road whenever the car rolls. It stops at the shell's
  // floor instead.
  float floor = 1e9f;
  for (const auto& p : shell->positions) floor = std::min(floor, p.y);
  const float centre = 0.002f;  // m: vertices on the centre line belong to both halves
  json nodes = json::array();
  for (int side : {-1, 1}) {
    json verts = json::array();
    for (const auto& v : mesh->positions)
      if (v.x * static_cast<float>(side) >= -centre)
        verts.push_back(json::array({std::round(v.x * 1e4f) / 1e4f, std::round(std::max(v.y, floor) * 1e4f) / 1e4f,
                                     std::round(v.z * 1e4f) / 1e4f}));
    if (verts.size() < 4) Fail(glb.string() + ": the collision mesh has too few points for a half");
    nodes.push_back({{"name", side < 0 ? "Hull_L" : "Hull_R"},
                     {"layer", "Vehicle"},
                     {"components", json::array({{{"type", "MeshCollider"}, {"convex", true}, {"sharedMesh", {{"vertices", verts}}}}})}});
  }
  return nodes;
}

int PrimitiveIndex(const json& primitives, const std::string& material) {
  for (size_t i = 0; i < primitives.size(); ++i)
    if (primitives[i].get<std::string>() == material) return static_cast<int>(i);
  return 0;
}

}  // namespace

void AddDamage(const Rig& r, json& car, const RigOptions& options) {
  json* body = FindChild(car, "Body");
  if (!body) Fail(r.where + ": the rig has no Body node");

  // The hull leaves the body's node for nodes of their own in the same frame: the body's 11k-16k
  // vertices stay visual, the ~500-vertex collision mesh (in two halves) is dented alongside and
  // rebuilt as hulls.
  json& comps = (*body)["components"];
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->value("type", "") == "MeshCollider") {
      comps.erase(it);
      break;
    }
  (*body)["children"].push_back({{"name", "Collision"}, {"children", HullPieces(r)}});

  json ignoreColliders = json::array();
  for (const auto& part : r.Need(r.layout, "parts")) {
    std::string mesh = part.at("mesh").get<std::string>();
    json* node = FindPath(car, r.NodePath(mesh));
    if (!node) Fail(r.where + ": part \"" + mesh + "\" has no node at " + r.NodePath(mesh));
    json joints = json::array();
    for (const auto& j : part.at("joints")) joints.push_back(Joint(j));
    json points = json::array();
    for (const auto& p : part.at("damageCheckPoints")) points.push_back(Vec(p));
    PartTuning t = TuningOf(mesh);
    (*node)["layer"] = "Vehicle";
    // Its own hull once it hangs loose; off while attached (the body's hull covers it), never dented.
    (*node)["components"].push_back({{"type", "MeshCollider"}, {"enabled", false}, {"convex", true}, {"sharedMesh", r.M(mesh)}});
    (*node)["components"].push_back({{"type", "DetachableObject"},
                                     {"Mass", part.at("mass")},
                                     {"LooseForce", t.looseForce},
                                     {"BreakForce", t.breakForce},
                                     {"Joints", joints},
                                     {"DamageCheckPoints", points},
                                     {"UseLoseHealth", true},
                                     {"SetNewLayerAfterDetach", true},
                                     {"LayerAfterDetach", "Debris"}});
    ignoreColliders.push_back(Ref(r.Path(r.NodePath(mesh))));
  }

  // Windows: breakable glass, on the body or on the part they move with.
  for (const auto& [name, m] : r.meshes) {
    if (m.at("kind").get<std::string>() != "glass") continue;
    json* node = FindPath(car, r.NodePath(name));
    if (!node) Fail(r.where + ": glass \"" + name + "\" has no node at " + r.NodePath(name));
    // A hit of v m/s gives about 0.6·v × the distance weight: side glass breaks from a 50 km/h hit next
    // to it, the windscreen (bigger, laminated) takes a little more.
    bool windscreen = name == "Glass_Windscreen";
    (*node)["components"].push_back({{"type", "GlassDO"},
                                     {"Health", windscreen ? 6 : 4},
                                     {"GlassMaterialIndex", PrimitiveIndex(m.at("primitives"), "glass")},
                                     {"BrokenGlassMaterial", "materials/car/glass_broken.json"},
                                     {"DestroyClip", "sounds/glass_break.wav"}});
  }

  // Wheels leave as debris once they fall off.
  if (json* views = FindChild(car, "WheelViews"))
    for (auto& v : (*views)["children"])
      if (json* tyre = FindChild(v, "Tyre")) (*tyre)["layer"] = "Debris";

  // The wheels spin: they are pushed as movable parts, not dented (nor what turns or swings with them).
  json undented = json::array();
  for (const std::string& path : options.undented)
    if (FindPath(car, path)) undented.push_back(Ref(r.Path(path)));
  car["components"].push_back({{"type", "VehicleDamageController"},
                               {"IgnoreDeformColliders", ignoreColliders},
                               {"IgnoreFindInChildsMeshesAndColliders", undented}});
}

}  // namespace carrig
