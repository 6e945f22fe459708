/*
 * Describes a finished car as JSON and saves it as text next to the mesh data it refers to by path
 * and mesh name. ToJson only reads the model and builds the document in a fixed key order; Write
 * makes the folder, calls ToJson and throws if the file cannot be opened or the stream reports a
 * failure. Numbers for lengths, masses, angles and colours pass through one rounding helper.
 */
#include "carmesh/LayoutFile.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace carmesh {

namespace {
using nlohmann::ordered_json;

// Keeps four decimals, a tenth of a millimetre for lengths. It also removes the noise of widening
// a float to double: 0.1f would otherwise print as 0.10000000149011612.
double Round(double v) { return std::round(v * 10000.0) / 10000.0; }
ordered_json Vec(const glm::vec3& v) { return ordered_json::array({Round(v.x), Round(v.y), Round(v.z)}); }
ordered_json Color(const glm::vec4& c) { return ordered_json::array({Round(c.x), Round(c.y), Round(c.z), Round(c.w)}); }
}  // namespace

ordered_json LayoutFile::ToJson(const CarModel& car, const std::string& meshPath) {
  ordered_json j;
  j["name"] = car.name;
  j["kind"] = car.kind;
  j["mesh"] = meshPath;
  j["units"] = "metres; car space x right, y up, z forward, origin on the ground at the car's centre";
  j["mass"] = Round(car.mass);
  j["centerOfMass"] = Vec(car.centerOfMass);
  j["bounds"] = {{"min", Vec(car.bounds.min)}, {"max", Vec(car.bounds.max)}, {"center", Vec(car.bounds.center())},
                 {"size", Vec(car.bounds.size())}};
  ordered_json wheels;
  wheels["mesh"] = "Wheel";
  wheels["radius"] = Round(car.wheelRadius);
  wheels["width"] = Round(car.wheelWidth);
  ordered_json centres, wheelMeshes;
  for (const auto& [where, centre] : car.wheelCenters) {
    centres[where] = Vec(centre);
    // A wheel with a mesh of its own ("Wheel_F") uses it; the others share "Wheel".
    wheelMeshes[where] = car.Find("Wheel_" + where) ? "Wheel_" + where : "Wheel";
  }
  wheels["centers"] = centres;
  wheels["meshes"] = wheelMeshes;
  j["wheels"] = wheels;
  j["firstPersonAnchor"] = Vec(car.firstPersonAnchor);
  if (car.Find("SteeringWheel"))
    j["steeringWheel"] = {{"mesh", "SteeringWheel"}, {"pivot", Vec(car.steeringWheelPivot)}, {"tiltX", Round(car.steeringWheelTilt)}};
  // Copied at this point, an extra key replaces a field of the same name set above, while
  // materials, parts, lamps and meshes are assigned later and replace an extra of that name.
  for (auto it = car.extra.begin(); it != car.extra.end(); ++it) j[it.key()] = it.value();

  ordered_json materials;
  for (const auto& [name, c] : car.materials) materials[name] = Color(c);
  j["materials"] = materials;

  // Created as explicit arrays so that a car without parts or lamps gets [] rather than null.
  ordered_json meshes = ordered_json::array(), parts = ordered_json::array(), lamps = ordered_json::array();
  for (const MeshEntry& e : car.meshes) {
    ordered_json m;
    m["name"] = e.mesh.name;
    m["kind"] = e.kind;
    m["parent"] = e.parent.empty() ? ordered_json(nullptr) : ordered_json(e.parent);
    m["pivot"] = Vec(e.pivot);
    ordered_json prims = ordered_json::array();
    // Material names are listed in primitive order, the same order in which GlbFile::Write stores
    // them, so position i here is primitive i of the glTF mesh.
    for (const Primitive& p : e.mesh.primitives) prims.push_back(p.material);
    m["primitives"] = prims;
    m["vertexCount"] = e.mesh.vertexCount();
    m["triangleCount"] = e.mesh.triangleCount();
    meshes.push_back(m);
    if (e.kind == "part") {
      ordered_json p;
      p["mesh"] = e.mesh.name;
      p["pivot"] = Vec(e.pivot);
      p["mass"] = Round(e.mass);
      // The part's fraction of the whole car: 25 kg of 1250 kg gives 0.02. The car's mass must be
      // set and non-zero before this runs.
      p["massShare"] = Round(e.mass / car.mass);
      ordered_json joints = ordered_json::array();
      for (const Joint& jt : e.joints)
        joints.push_back({{"anchor", Vec(jt.anchor)}, {"axis", Vec(jt.axis)}, {"useLimits", true},
                          {"minLimit", Round(jt.minLimit)}, {"maxLimit", Round(jt.maxLimit)}});
      p["joints"] = joints;
      ordered_json checks = ordered_json::array();
      for (const glm::vec3& c : e.checkPoints) checks.push_back(Vec(c));
      p["damageCheckPoints"] = checks;
      parts.push_back(p);
    }
    if (e.kind == "lamp") {
      Box3 b = e.mesh.Bounds();
      // Mesh bounds are relative to the pivot, so adding it gives the lamp's centre in car space:
      // a pivot at z 1.9 and a box centre at 0.05 give 1.95.
      lamps.push_back({{"mesh", e.mesh.name}, {"type", e.lightType}, {"position", Vec(e.pivot + b.center())},
                       {"size", Vec(b.size())}});
    }
  }
  j["parts"] = parts;
  j["lamps"] = lamps;
  j["meshes"] = meshes;
  return j;
}

void LayoutFile::Write(const CarModel& car, const std::string& meshPath, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Binary mode keeps line ends as a single newline on every platform, and an existing file is
  // replaced.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error(file.string() + ": cannot write the layout file");
  out << ToJson(car, meshPath).dump(2) << "\n";
  if (!out) throw std::runtime_error(file.string() + ": cannot write the layout file");
}

}  // namespace carmesh
