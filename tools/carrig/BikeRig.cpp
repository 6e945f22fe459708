// The body and wheels of a bike's rig. The steering head is a node on the raked steering axis (the
// bike's `Handlebar`: it turns about its own up), carrying the bars and the upper fork, and below it the
// sliding lower fork (`FrontFork`) with the front wheel's view; the swing-arm turns on a pivot node of
// its own (`RearForkParent`) and carries the rear wheel's view. Meshes are in bike axes, so the nodes
// under the raked head turn them back by the rake. The wheel colliders sit on the bike's root at the
// axles and take their forces at the centre of mass's height (the balance holds the roll rate; tyre
// forces low down would roll the bike out of every turn).
#include <cmath>

#include "Rig.h"

namespace carrig {

namespace {

json Vec3(double x, double y, double z) { return json::array({x, y, z}); }
double At(const json& v, int i) { return v.at(static_cast<size_t>(i)).get<double>(); }

/// v turned by +angle degrees about x (the inverse of the steering node's −rake tilt).
json TiltX(const json& v, double degrees) {
  double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  double y = At(v, 1), z = At(v, 2);
  return Vec3(At(v, 0), y * c - z * s, y * s + z * c);
}

}  // namespace

json BuildBike(Rig& r, RigOptions& options) {
  const json& L = r.layout;
  const std::string& root = r.root;
  const json& bike = r.Need(L, "bike");
  const json steering = Vec(r.Need(bike, "steeringPivot"));
  const double rake = r.Need(bike, "rake").get<double>();
  const json frontAxle = Vec(r.Need(bike, "frontAxle")), rearAxle = Vec(r.Need(bike, "rearAxle"));
  const json pivot = Vec(r.Need(bike, "swingArmPivot"));
  const json com = Vec(r.Need(L, "centerOfMass"));
  const double radius = r.Need(L, "wheels").at("radius").get<double>();

  json children = json::array();
  children.push_back({{"name", "COM"}, {"position", com}});
  children.push_back({{"name", "ComForward"}, {"position", Vec(r.Need(bike, "comForward"))}});
  children.push_back({{"name", "ComBack"}, {"position", Vec(r.Need(bike, "comBack"))}});

  // Body with its panels, screen and lamps at their pivots (a mesh under a panel moves with it).
  json body = {{"name", "Body"}, {"components", MeshOfLayout(r, "Body")}, {"children", json::array()}};
  std::map<std::string, json> nodes;
  json handlebarLamps = json::array(), forkParts = json::array();
  for (const auto& [name, m] : r.meshes) {
    std::string kind = m.at("kind").get<std::string>();
    if (kind != "part" && kind != "glass" && kind != "lamp") continue;
    if (!m.at("parent").is_null()) continue;
    nodes[name] = {{"name", name}, {"position", Vec(m.at("pivot"))},
                   {"components", MeshOfLayout(r, name, kind == "part")}, {"children", json::array()}};
  }
  for (const auto& [name, m] : r.meshes) {
    if (m.at("parent").is_null()) continue;
    std::string parent = m.at("parent").get<std::string>();
    if (parent == "Handlebar" || parent == "Fork") {
      // Under the steering head's mesh nodes, which are in bike axes again.
      (parent == "Handlebar" ? handlebarLamps : forkParts)
          .push_back({{"name", name}, {"position", Sub(m.at("pivot"), steering)},
                      {"components", MeshOfLayout(r, name, m.at("kind") == "part")}});
      r.nodePaths[name] = parent == "Handlebar" ? "Steering/HandlebarMesh/" + name : "Steering/FrontFork/ForkMesh/" + name;
      continue;
    }
    auto it = nodes.find(parent);
    if (it == nodes.end()) Fail(r.where + ": mesh \"" + name + "\" names a missing parent \"" + parent + "\"");
    it->second["children"].push_back({{"name", name}, {"position", Sub(m.at("pivot"), r.MeshOf(parent).at("pivot"))},
                                      {"components", MeshOfLayout(r, name, false)}});
  }
  for (auto& [name, node] : nodes) body["children"].push_back(node);
  body["children"].push_back({{"name", "FirstPersonCamera"}, {"position", Vec(r.Need(L, "firstPersonAnchor"))}});
  children.push_back(body);
  children.push_back({{"name", "Rider"}, {"position", Vec(r.MeshOf("Rider").at("pivot"))}, {"components", MeshOfLayout(r, "Rider")}});

  auto wheelView = [&](const std::string& id, const json& position) {
    json tyre = MeshOfLayout(r, "Wheel_" + id);
    // Used once the wheel comes off and rolls away on its own.
    tyre.push_back({{"type", "MeshCollider"}, {"enabled", false}, {"convex", true}, {"sharedMesh", r.M("Wheel_" + id)}});
    return json{{"name", "WheelView_" + id}, {"position", position},
                {"children", json::array({{{"name", "Tyre"}, {"layer", "Debris"}, {"components", tyre}}})}};
  };
  const json untilt = json::array({rake, 0, 0});
  json fork = {{"name", "FrontFork"},
               {"children", json::array({{{"name", "ForkMesh"}, {"rotation", untilt}, {"components", MeshOfLayout(r, "Fork")},
                                          {"children", forkParts}},
                                         wheelView("F", TiltX(Sub(frontAxle, steering), rake))})}};
  json bars = {{"name", "HandlebarMesh"}, {"rotation", untilt}, {"components", MeshOfLayout(r, "Handlebar")},
               {"children", handlebarLamps}};
  children.push_back({{"name", "Steering"}, {"position", steering}, {"rotation", json::array({-rake, 0, 0})},
                      {"children", json::array({bars, fork})}});
  json arm = {{"name", "SwingArm"}, {"components", MeshOfLayout(r, "SwingArm")},
              {"children", json::array({wheelView("R", Sub(rearAxle, pivot))})}};
  children.push_back({{"name", "SwingArmPivot"}, {"position", pivot}, {"children", json::array({arm})}});

  // Wheel colliders at the axles. The force point at the centre of mass's height (above the wheel's
  // lowest point at rest, which is on the ground).
  const double suspension = 0.12, target = 0.5;
  json colliders = json::array();
  for (const char* id : {"F", "R"}) {
    bool front = id[0] == 'F';
    json wheel = {{"type", "BikeWheel"},
                  {"WheelView", Ref(front ? root + "/Steering/FrontFork/WheelView_F" : root + "/SwingArmPivot/SwingArm/WheelView_R")},
                  {"SteerPercent", front ? 1.0 : 0.0},
                  {"DriveWheel", !front},
                  {"HandBrakeWheel", !front},
                  {"MaxBrakeTorque", front ? 900 : 500},
                  {"Health", 60}};
    colliders.push_back({{"name", std::string("Wheel_") + id},
                         {"position", front ? frontAxle : rearAxle},
                         {"components",
                          json::array({{{"type", "WheelCollider"},
                                        {"radius", radius},
                                        {"mass", front ? 10 : 13},
                                        {"suspensionDistance", suspension},
                                        {"center", json::array({0, -suspension * target, 0})},
                                        {"forceAppPointDistance", At(com, 1)},
                                        {"suspensionSpring", {{"spring", 18000}, {"damper", 1800}, {"targetPosition", target}}}},
                                       wheel})}});
  }
  children.push_back({{"name", "Wheels"}, {"children", colliders}});
  // The wheels' own solid shape for what they run into (a wheel collider is only a ray): a box round
  // the upper part of each tyre, clear of the road at full compression.
  json guards = json::array();
  for (const char* id : {"F", "R"}) {
    bool front = id[0] == 'F';
    double width = r.Need(bike, front ? "frontWidth" : "rearWidth").get<double>();
    guards.push_back({{"name", std::string("Guard_") + id},
                      {"layer", "Vehicle"},
                      {"position", front ? frontAxle : rearAxle},
                      {"components", json::array({{{"type", "BoxCollider"},
                                                   {"center", json::array({0, 0.07, front ? 0.04 : -0.04})},
                                                   {"size", json::array({width, 2 * radius - 0.14, 2 * radius})}}})}});
  }
  children.push_back({{"name", "WheelGuards"}, {"children", guards}});

  // The engine, a damageable part between the wheels.
  json engine = Vec3(0, 0.42, (At(steering, 2) + At(pivot, 2)) / 2);
  children.push_back({{"name", "Engine"}, {"position", engine},
                      {"components", json::array({{{"type", "DamageableObject"}, {"Health", 100}}})}});

  // The wheels spin and the rider is no panel; the fork, bars and swing-arm dent like the body.
  options.undented = {"Steering/FrontFork/WheelView_F", "SwingArmPivot/SwingArm/WheelView_R", "Rider"};
  options.exhausts = {Vec(r.Need(bike, "exhaust"))};
  options.smokeAt = Vec3(0, 0.75, At(engine, 2));

  return {{"name", root},
          {"layer", "Vehicle"},
          {"components",
           json::array({{{"type", "Rigidbody"}, {"mass", r.Need(L, "mass")}, {"drag", 0.02}, {"angularDrag", 0.05},
                         {"interpolation", "Interpolate"}},
                        {{"type", "BikeController"},
                         {"VehicleName", root},
                         {"Wheels", json::array({Ref(root + "/Wheels/Wheel_F"), Ref(root + "/Wheels/Wheel_R")})},
                         {"COM", Ref(root + "/COM")},
                         {"FrontComPosition", Ref(root + "/ComForward")},
                         {"RearComPosition", Ref(root + "/ComBack")},
                         {"FirstPersonCameraPos", Ref(root + "/Body/FirstPersonCamera")},
                         {"EngineDamageableObject", Ref(root + "/Engine")},
                         {"Handlebar", Ref(root + "/Steering")},
                         {"FrontFork", Ref(root + "/Steering/FrontFork")},
                         {"RearForkParent", Ref(root + "/SwingArmPivot")},
                         {"RearFork", Ref(root + "/SwingArmPivot/SwingArm")}}})},
          {"children", children}};
}

}  // namespace carrig
