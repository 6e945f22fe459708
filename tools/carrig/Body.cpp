// The body and wheels of the rig: meshes, rigid body and collision hull, parts and glass at their
// pivots, the interior, steering wheel and first-person anchor, wheel colliders with their wheels and
// the visible wheels, and the engine part.
#include "Rig.h"

namespace carrig {

json BuildBody(const Rig& r) {
  const json& L = r.layout;
  const std::string& root = r.root;


  json children = json::array();
  children.push_back({{"name", "COM"}, {"position", Vec(r.Need(L, "centerOfMass"))}});

  // The body with its collision hull (a reduced convex hull of the low-vertex collision mesh).
  json bodyComps = MeshComponents(r.M("Body"), r.MeshOf("Body").at("primitives"));
  bodyComps.push_back({{"type", "MeshCollider"}, {"convex", true}, {"sharedMesh", r.M("Collision")}});
  json body = {{"name", "Body"}, {"components", bodyComps}, {"children", json::array()}};

  // Parts and glass, with glass that moves with a part placed under it.
  std::map<std::string, json> partNodes;
  for (const auto& [name, m] : r.meshes) {
    std::string kind = m.at("kind").get<std::string>();
    if (kind != "part" && kind != "glass" && kind != "lamp") continue;
    if (!m.at("parent").is_null()) continue;
    // Glass and lamps are thin and sit on the body: they cast no shadow of their own (fewer draws).
    bool shadows = kind == "part";
    partNodes[name] = {{"name", name}, {"position", Vec(m.at("pivot"))}, {"components", MeshComponents(r.M(name), m.at("primitives"), shadows)},
                       {"children", json::array()}};
  }
  for (const auto& [name, m] : r.meshes) {
    if (m.at("parent").is_null()) continue;
    std::string parent = m.at("parent").get<std::string>();
    auto it = partNodes.find(parent);
    if (it == partNodes.end()) Fail(r.where + ": mesh \"" + name + "\" names a missing parent \"" + parent + "\"");
    it->second["children"].push_back({{"name", name}, {"position", Sub(m.at("pivot"), r.MeshOf(parent).at("pivot"))},
                                      {"components", MeshComponents(r.M(name), m.at("primitives"), false)}});
  }
  for (auto& [name, node] : partNodes) body["children"].push_back(node);
  body["children"].push_back({{"name", "Interior"}, {"components", MeshComponents(r.M("Interior"), r.MeshOf("Interior").at("primitives"), false)}});
  const json& sw = r.Need(L, "steeringWheel");
  body["children"].push_back({{"name", "SteeringWheel"}, {"position", Vec(sw.at("pivot"))},
                              {"rotation", json::array({sw.at("tiltX"), 0, 0})},
                              {"components", MeshComponents(r.M("SteeringWheel"), r.MeshOf("SteeringWheel").at("primitives"), false)}});
  body["children"].push_back({{"name", "FirstPersonCamera"}, {"position", Vec(r.Need(L, "firstPersonAnchor"))}});
  children.push_back(body);

  // Wheel colliders at the wheel centres at rest; the visible wheels are separate nodes that follow them.
  const json& wheels = r.Need(L, "wheels");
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
                                       json comps = MeshComponents(r.M("Wheel"), r.MeshOf("Wheel").at("primitives"));
                                       // Used once the wheel comes off and rolls away on its own.
                                       comps.push_back({{"type", "MeshCollider"}, {"enabled", false}, {"convex", true},
                                                        {"sharedMesh", r.M("Wheel")}});
                                       return comps;
                                     }()}}})}});
    wheelRefs.push_back(Ref(root + "/Wheels/" + wname));
  }
  children.push_back({{"name", "Wheels"}, {"children", colliders}});
  children.push_back({{"name", "WheelViews"}, {"children", views}});

  // The engine, a damageable part at the front.
  const json& bounds = r.Need(L, "bounds");
  double engineZ = bounds.at("max").at(2).get<double>() * 0.55;
  children.push_back({{"name", "Engine"},
                      {"position", json::array({0, radius + 0.25, engineZ})},
                      {"components", json::array({{{"type", "DamageableObject"}, {"Health", 100}}})}});

  // The tow ball under the rear bumper, with the small trigger that finds trailer couplers (layer
  // TrailerConnector meets only itself).
  const double tail = bounds.at("min").at(2).get<double>();
  children.push_back({{"name", "Hitch"},
                      {"layer", "TrailerConnector"},
                      {"position", json::array({0, 0.45, tail - 0.1})},
                      {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.1}}})},
                      {"children", json::array({{{"name", "TowBall"},
                                                 {"components", json::array({{{"type", "MeshFilter"},
                                                                             {"mesh", {{"primitive", "sphere"}, {"radius", 0.025}}}},
                                                                            {{"type", "MeshRenderer"}, {"materials", json::array({"materials/car/chrome.json"})}}})}},
                                                {{"name", "Neck"},
                                                 {"position", json::array({0, -0.05, 0.07})},
                                                 {"rotation", json::array({-35, 0, 0})},
                                                 {"components", json::array({{{"type", "MeshFilter"},
                                                                             {"mesh", {{"primitive", "box"}, {"size", json::array({0.035, 0.035, 0.16})}}}},
                                                                            {{"type", "MeshRenderer"}, {"materials", json::array({"materials/car/trim.json"})}}})}}})}});

  json car = {{"name", root},
              {"layer", "Vehicle"},
              {"components",
               json::array({{{"type", "Rigidbody"},
                             {"mass", r.Need(L, "mass")},
                             {"drag", 0.02},
                             {"angularDrag", 0.05},
                             {"interpolation", "Interpolate"}},
                            {{"type", "CarController"},
                             {"VehicleName", root},
                             {"Wheels", wheelRefs},
                             {"COM", Ref(root + "/COM")},
                             {"FirstPersonCameraPos", Ref(root + "/Body/FirstPersonCamera")},
                             {"SteerWheel", Ref(root + "/Body/SteeringWheel")},
                             {"EngineDamageableObject", Ref(root + "/Engine")},
                             {"TrailerConnectorPosition", Ref(root + "/Hitch")},
                             {"TrailerConnectorMask", json::array({"TrailerConnector"})}}})},
              {"children", children}};

  return car;
}

}  // namespace carrig
