// carrig: turns a car's mesh layout (written by carmesh) into the car's body template: the object tree
// with its meshes, rigid body, collision hull, wheel colliders and wheels, the steering wheel, the
// first-person anchor and the engine part. The car templates in assets/prefabs/cars/ instance it and
// add the tuning (engine, gearbox, steering, tyres), so geometry and tuning each live in one place.
//
//   carrig --layout hatchback.layout.json --name Hatchback --out prefabs/cars/body/hatchback.json
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

struct Args {
  std::string layout, out, name;
};

[[noreturn]] void Fail(const std::string& msg) {
  std::fprintf(stderr, "carrig: %s\n", msg.c_str());
  std::exit(2);
}

const json& Need(const json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) Fail(where + ": missing \"" + key + "\"");
  return j.at(key);
}

json Vec(const json& v) { return json::array({v.at(0), v.at(1), v.at(2)}); }

json Sub(const json& a, const json& b) {
  return json::array({a.at(0).get<double>() - b.at(0).get<double>(), a.at(1).get<double>() - b.at(1).get<double>(),
                      a.at(2).get<double>() - b.at(2).get<double>()});
}

json Ref(const std::string& path) { return json{{"ref", path}}; }

/// Mesh renderer materials for a mesh's primitives, in order.
json Materials(const json& primitives) {
  json list = json::array();
  for (const auto& p : primitives) list.push_back("materials/car/" + p.get<std::string>() + ".json");
  return list;
}

json MeshComponents(const std::string& meshAsset, const json& primitives, bool castShadows = true) {
  json comps = json::array();
  comps.push_back({{"type", "MeshFilter"}, {"mesh", meshAsset}});
  comps.push_back({{"type", "MeshRenderer"}, {"materials", Materials(primitives)}, {"castShadows", castShadows}});
  return comps;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--layout") a.layout = argv[i + 1];
    else if (k == "--out") a.out = argv[i + 1];
    else if (k == "--name") a.name = argv[i + 1];
    else Fail("unknown option " + k);
  }
  if (a.layout.empty() || a.out.empty() || a.name.empty()) Fail("usage: carrig --layout FILE --name NAME --out FILE");

  json L;
  try {
    std::ifstream in(a.layout);
    if (!in) Fail(a.layout + ": cannot be read");
    L = json::parse(in);
  } catch (const json::exception& e) {
    Fail(a.layout + ": " + e.what());
  }
  const std::string& where = a.layout;
  const std::string mesh = Need(L, "mesh", where).get<std::string>();
  const std::string root = a.name;
  auto M = [&](const std::string& name) { return mesh + "#" + name; };

  // Index the meshes by name.
  std::map<std::string, json> meshes;
  for (const auto& m : Need(L, "meshes", where)) meshes[m.at("name").get<std::string>()] = m;
  auto meshOf = [&](const std::string& name) -> const json& {
    auto it = meshes.find(name);
    if (it == meshes.end()) Fail(where + ": no mesh \"" + name + "\" in the layout");
    return it->second;
  };

  json children = json::array();
  children.push_back({{"name", "COM"}, {"position", Vec(Need(L, "centerOfMass", where))}});

  // The body with its collision hull (a reduced convex hull of the low-vertex collision mesh).
  json bodyComps = MeshComponents(M("Body"), meshOf("Body").at("primitives"));
  bodyComps.push_back({{"type", "MeshCollider"}, {"convex", true}, {"sharedMesh", M("Collision")}});
  json body = {{"name", "Body"}, {"components", bodyComps}, {"children", json::array()}};

  // Parts and glass, with glass that moves with a part placed under it.
  std::map<std::string, json> partNodes;
  for (const auto& [name, m] : meshes) {
    std::string kind = m.at("kind").get<std::string>();
    if (kind != "part" && kind != "glass" && kind != "lamp") continue;
    if (!m.at("parent").is_null()) continue;
    partNodes[name] = {{"name", name}, {"position", Vec(m.at("pivot"))}, {"components", MeshComponents(M(name), m.at("primitives"))},
                       {"children", json::array()}};
  }
  for (const auto& [name, m] : meshes) {
    if (m.at("parent").is_null()) continue;
    std::string parent = m.at("parent").get<std::string>();
    auto it = partNodes.find(parent);
    if (it == partNodes.end()) Fail(where + ": mesh \"" + name + "\" names a missing parent \"" + parent + "\"");
    it->second["children"].push_back({{"name", name}, {"position", Sub(m.at("pivot"), meshOf(parent).at("pivot"))},
                                      {"components", MeshComponents(M(name), m.at("primitives"))}});
  }
  for (auto& [name, node] : partNodes) body["children"].push_back(node);
  body["children"].push_back({{"name", "Interior"}, {"components", MeshComponents(M("Interior"), meshOf("Interior").at("primitives"), false)}});
  const json& sw = Need(L, "steeringWheel", where);
  body["children"].push_back({{"name", "SteeringWheel"}, {"position", Vec(sw.at("pivot"))},
                              {"rotation", json::array({sw.at("tiltX"), 0, 0})},
                              {"components", MeshComponents(M("SteeringWheel"), meshOf("SteeringWheel").at("primitives"), false)}});
  body["children"].push_back({{"name", "FirstPersonCamera"}, {"position", Vec(Need(L, "firstPersonAnchor", where))}});
  children.push_back(body);

  // Wheel colliders at the wheel centres at rest; the visible wheels are separate nodes that follow them.
  const json& wheels = Need(L, "wheels", where);
  const double radius = wheels.at("radius").get<double>();
  const double suspension = 0.2, target = 0.5;  // the tuning templates may change both
  json colliders = json::array(), views = json::array(), wheelRefs = json::array();
  for (const char* id : {"FL", "FR", "RL", "RR"}) {
    const json& c = wheels.at("centers").at(id);
    bool left = id[1] == 'L';
    bool front = id[0] == 'F';
    std::string wname = std::string("Wheel_") + id, vname = std::string("WheelView_") + id;
    json wheel = {{"type", "Wheel"},
                  {"WheelView", Ref(root + "/WheelViews/" + vname)},
                  {"SteerPercent", front ? 1.0 : 0.0},
                  {"DriveWheel", front},
                  {"HandBrakeWheel", !front},
                  {"MaxBrakeTorque", 1500},
                  {"Health", 100}};
    colliders.push_back({{"name", wname},
                         {"position", Vec(c)},
                         {"components",
                          json::array({{{"type", "WheelCollider"},
                                        {"radius", radius},
                                        {"suspensionDistance", suspension},
                                        {"center", json::array({0, -suspension * target, 0})},
                                        {"suspensionSpring", {{"spring", 35000}, {"damper", 4500}, {"targetPosition", target}}}},
                                       wheel})}});
    views.push_back({{"name", vname},
                     {"position", Vec(c)},
                     {"children",
                      json::array({{{"name", "Tyre"},
                                    {"rotation", json::array({0, left ? 180 : 0, 0})},
                                    {"components", [&] {
                                       json comps = MeshComponents(M("Wheel"), meshOf("Wheel").at("primitives"));
                                       // Used once the wheel comes off and rolls away on its own.
                                       comps.push_back({{"type", "MeshCollider"}, {"enabled", false}, {"convex", true},
                                                        {"sharedMesh", M("Wheel")}});
                                       return comps;
                                     }()}}})}});
    wheelRefs.push_back(Ref(root + "/Wheels/" + wname));
  }
  children.push_back({{"name", "Wheels"}, {"children", colliders}});
  children.push_back({{"name", "WheelViews"}, {"children", views}});

  // The engine, a damageable part at the front.
  const json& bounds = Need(L, "bounds", where);
  double engineZ = bounds.at("max").at(2).get<double>() * 0.55;
  children.push_back({{"name", "Engine"},
                      {"position", json::array({0, radius + 0.25, engineZ})},
                      {"components", json::array({{{"type", "DamageableObject"}, {"Health", 100}}})}});

  json car = {{"name", root},
              {"layer", "Vehicle"},
              {"components",
               json::array({{{"type", "Rigidbody"},
                             {"mass", Need(L, "mass", where)},
                             {"drag", 0.02},
                             {"angularDrag", 0.05},
                             {"interpolation", "Interpolate"}},
                            {{"type", "CarController"},
                             {"VehicleName", root},
                             {"Wheels", wheelRefs},
                             {"COM", Ref(root + "/COM")},
                             {"FirstPersonCameraPos", Ref(root + "/Body/FirstPersonCamera")},
                             {"SteerWheel", Ref(root + "/Body/SteeringWheel")},
                             {"EngineDamageableObject", Ref(root + "/Engine")}}})},
              {"children", children}};

  json file = {{"objects", json::array({car})}};
  std::ofstream out(a.out);
  if (!out) Fail(a.out + ": cannot be written");
  out << file.dump(1) << "\n";
  return out ? 0 : 2;
}
