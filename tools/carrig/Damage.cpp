// The damage set-up of the rig: the deformation controller on the root, the collision hull on a node of
// its own (so that the visible body and the hull are dented as two meshes by the same hits), the doors,
// bonnet, boot lid and bumpers as detachable parts hinged by the layout's candidate joints, and the
// windows as breakable glass. Lamps are left to the lights (they become lamp objects there). Per-car
// tuning (the distance curve, forces, loose and break forces) lives in the car templates.
#include <string>

#include "Rig.h"

namespace carrig {

namespace {

/// Default strength per kind of part, in the deformation controller's hit-power units (a head-on hit
/// of v m/s gives about 0.6·v at the contact). Bumpers give first, doors last.
struct PartTuning {
  double looseForce;  ///< accumulated hit power that makes the part loose
  double breakForce;  ///< N on the hinge that tears it off
};

PartTuning TuningOf(const std::string& mesh) {
  if (mesh.rfind("Bumper", 0) == 0) return {6.0, 1500.0};
  if (mesh == "Hood" || mesh == "Trunk") return {10.0, 2500.0};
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

int PrimitiveIndex(const json& primitives, const std::string& material) {
  for (size_t i = 0; i < primitives.size(); ++i)
    if (primitives[i].get<std::string>() == material) return static_cast<int>(i);
  return 0;
}

}  // namespace

void AddDamage(const Rig& r, json& car) {
  json* body = FindChild(car, "Body");
  if (!body) Fail(r.where + ": the rig has no Body node");

  // The hull moves from the body's node to a node of its own in the same frame: the body's 11k-16k
  // vertices stay visual, the ~500-vertex collision mesh is dented alongside and rebuilt as a hull.
  json hull;
  json& comps = (*body)["components"];
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->value("type", "") == "MeshCollider") {
      hull = *it;
      comps.erase(it);
      break;
    }
  if (hull.is_null()) hull = {{"type", "MeshCollider"}, {"convex", true}, {"sharedMesh", r.M("Collision")}};
  (*body)["children"].push_back({{"name", "Collision"}, {"layer", "Vehicle"}, {"components", json::array({hull})}});

  json ignoreColliders = json::array();
  for (const auto& part : r.Need(r.layout, "parts")) {
    std::string mesh = part.at("mesh").get<std::string>();
    json* node = FindChild(*body, mesh);
    if (!node) Fail(r.where + ": part \"" + mesh + "\" has no node below Body");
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
    ignoreColliders.push_back(Ref(r.Path("Body/" + mesh)));
  }

  // Windows: breakable glass, on the body or on the part they move with.
  for (const auto& [name, m] : r.meshes) {
    if (m.at("kind").get<std::string>() != "glass") continue;
    std::string path = m.at("parent").is_null() ? name : m.at("parent").get<std::string>() + "/" + name;
    json* node = FindPath(*body, path);
    if (!node) Fail(r.where + ": glass \"" + name + "\" has no node below Body");
    bool windscreen = name == "Glass_Windscreen";
    (*node)["components"].push_back({{"type", "GlassDO"},
                                     {"Health", windscreen ? 14 : 8},
                                     {"GlassMaterialIndex", PrimitiveIndex(m.at("primitives"), "glass")},
                                     {"BrokenGlassMaterial", "materials/car/glass_broken.json"},
                                     {"DestroyClip", "sounds/glass_break.wav"}});
  }

  // Wheels leave as debris once they fall off.
  if (json* views = FindChild(car, "WheelViews"))
    for (auto& v : (*views)["children"])
      if (json* tyre = FindChild(v, "Tyre")) (*tyre)["layer"] = "Debris";

  car["components"].push_back({{"type", "VehicleDamageController"},
                               {"IgnoreDeformColliders", ignoreColliders},
                               // The wheels spin: they are pushed as movable parts, not dented.
                               {"IgnoreFindInChildsMeshesAndColliders", json::array({Ref(r.Path("WheelViews"))})}});
}

}  // namespace carrig
