// The body and wheels of a trailer's rig: the body with its panels and lamps, the coupler's reach volume
// (a trigger on layer TrailerConnector, which meets only the cars' tow balls), a collider along the
// drawbar (the hull covers only the body, so that a car can back up to the coupler), the support leg
// with a foot that stands on the ground while the trailer is free, and the wheels.
#include <cmath>

#include "Rig.h"

namespace carrig {

namespace {
double At(const json& v, int i) { return v.at(static_cast<size_t>(i)).get<double>(); }
}  // namespace

json BuildTrailer(Rig& r, RigOptions& options) {
  const json& L = r.layout;
  const std::string& root = r.root;
  const json& trailer = r.Need(L, "trailer");
  const json coupler = Vec(r.Need(trailer, "coupler"));
  const json& leg = r.Need(trailer, "leg");
  const json legPivot = Vec(r.Need(leg, "pivot"));
  const double raise = r.Need(leg, "raise").get<double>();

  json children = json::array();
  children.push_back({{"name", "COM"}, {"position", Vec(r.Need(L, "centerOfMass"))}});

  json body = {{"name", "Body"}, {"components", MeshOfLayout(r, "Body")}, {"children", json::array()}};
  for (const auto& [name, m] : r.meshes) {
    std::string kind = m.at("kind").get<std::string>();
    if (kind != "part" && kind != "lamp") continue;
    body["children"].push_back({{"name", name}, {"position", Vec(m.at("pivot"))},
                                {"components", MeshOfLayout(r, name, kind == "part")}});
  }
  children.push_back(body);

  // The coupler: what a tow ball has to reach before the trailer can hitch.
  children.push_back({{"name", "Coupler"},
                      {"layer", "TrailerConnector"},
                      {"position", coupler},
                      {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 0.45}}})}});
  const json& drawbar = r.Need(trailer, "drawbar");
  const json from = Vec(drawbar.at("from")), to = Vec(drawbar.at("to"));
  double dy = At(to, 1) - At(from, 1), dz = At(to, 2) - At(from, 2);
  double length = std::sqrt(dy * dy + dz * dz);
  children.push_back({{"name", "Drawbar"},
                      {"position", json::array({0, (At(from, 1) + At(to, 1)) / 2, (At(from, 2) + At(to, 2)) / 2})},
                      {"rotation", json::array({-std::atan2(dy, dz) * 180.0 / M_PI, 0, 0})},
                      {"components", json::array({{{"type", "BoxCollider"}, {"size", json::array({0.14, 0.1, length - 0.1})}}})}});
  // The leg: its foot carries the nose while the trailer stands free.
  children.push_back({{"name", "Leg"},
                      {"position", legPivot},
                      {"components", [&] {
                         json c = MeshOfLayout(r, "Leg");
                         c.push_back({{"type", "BoxCollider"}, {"center", json::array({0, 0.07, 0})}, {"size", json::array({0.07, 0.14, 0.16})}});
                         return c;
                       }()}});

  const json& wheels = r.Need(L, "wheels");
  const double radius = wheels.at("radius").get<double>();
  const double suspension = 0.12, target = 0.5;
  json colliders = json::array(), views = json::array(), wheelRefs = json::array();
  for (const auto& [id, c] : wheels.at("centers").items()) {
    bool left = id.back() == 'L';
    std::string wname = "Wheel_" + id, vname = "WheelView_" + id;
    colliders.push_back({{"name", wname},
                         {"position", Vec(c)},
                         {"components",
                          json::array({{{"type", "WheelCollider"},
                                        {"radius", radius},
                                        {"mass", 12},
                                        {"suspensionDistance", suspension},
                                        {"center", json::array({0, -suspension * target, 0})},
                                        {"suspensionSpring", {{"spring", 30000}, {"damper", 2600}, {"targetPosition", target}}}},
                                       {{"type", "Wheel"},
                                        {"WheelView", Ref(root + "/WheelViews/" + vname)},
                                        {"MaxBrakeTorque", 700},
                                        {"Health", 80}}})}});
    json tyre = MeshOfLayout(r, "Wheel");
    tyre.push_back({{"type", "MeshCollider"}, {"enabled", false}, {"convex", true}, {"sharedMesh", r.M("Wheel")}});
    views.push_back({{"name", vname},
                     {"position", Vec(c)},
                     {"children", json::array({{{"name", "Tyre"}, {"layer", "Debris"}, {"rotation", json::array({0, left ? 180 : 0, 0})},
                                                {"components", tyre}}})}});
    wheelRefs.push_back(Ref(root + "/Wheels/" + wname));
  }
  children.push_back({{"name", "Wheels"}, {"children", colliders}});
  children.push_back({{"name", "WheelViews"}, {"children", views}});

  options.engine = false;
  options.undented = {"WheelViews", "Leg"};

  json legUp = json::array({At(legPivot, 0), At(legPivot, 1) + raise, At(legPivot, 2)});
  return {{"name", root},
          {"layer", "Trailer"},
          {"components",
           json::array({{{"type", "Rigidbody"}, {"mass", r.Need(L, "mass")}, {"drag", 0.02}, {"angularDrag", 0.05},
                         {"interpolation", "Interpolate"}},
                        {{"type", "TrailerController"},
                         {"VehicleName", root},
                         {"Wheels", wheelRefs},
                         {"COM", Ref(root + "/COM")},
                         {"TrailerConnectorPosition", Ref(root + "/Coupler")},
                         {"TrailerSupportObject", Ref(root + "/Leg")},
                         {"DisconnectedSupportPosition", legPivot},
                         {"ConnectedSupportPosition", legUp},
                         {"ConnectSpeed", 3},
                         // The hitch swings about the vertical: yaw on the joint's x axis (the widest range),
                         // a little roll and pitch, and it breaks only in a hard crash.
                         {"JointConfig", {{"Axis", json::array({0, 1, 0})},
                                          {"XMotion", "Limited"},
                                          {"YMotion", "Limited"},
                                          {"ZMotion", "Limited"},
                                          {"AngularXMotion", "Limited"},
                                          {"AngularYMotion", "Limited"},
                                          {"AngularZMotion", "Limited"},
                                          {"LowAngularXLimit", -80},
                                          {"HighAngularXLimit", 80},
                                          {"AngularYLimit", 20},
                                          {"AngularZLimit", 30},
                                          {"BrakeForce", 60000},
                                          {"BreakTorque", 40000}}}}})},
          {"children", children}};
}

}  // namespace carrig
