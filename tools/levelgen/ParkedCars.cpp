/*
 * Builds the parked version of each car from its driving meshes: Write gathers the visible meshes
 * in car space, one Part per material, has Simplify thin each Part, then joins the Parts as
 * sub-meshes of a single mesh. That mesh is written once per car and shared by the prefabs of its
 * paints, which differ in the material of the "paint" sub-mesh. The car's .glb and .layout.json
 * must therefore already stand below the output folder, and a failed read or write ends the run
 * with an exception.
 */
#include "ParkedCars.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "Desc.h"
#include "Placement.h"
#include "engine/render/GltfIO.h"
#include "engine/render/Mesh.h"

namespace levelgen {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Geometry of one material while a car is gathered. p, n and c run in parallel, one entry per
// vertex, and idx holds triangles that index them from 0 within this part.
struct Part {
  std::vector<glm::vec3> p, n;
  std::vector<Rgba> c;
  std::vector<uint32_t> idx;
};

glm::vec3 V(const Json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

}  // namespace

// Replaces all vertices that share a grid cell and a facing by their average, then re-indexes the
// triangles. The three vertex arrays must have equal length and the indices must lie within them;
// all four arrays are overwritten.
void ParkedCars::Simplify(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals, std::vector<Rgba>& colors,
                          std::vector<uint32_t>& indices, float cell) {
  struct Acc {
    glm::vec3 p{0.f}, n{0.f};
    Rgba c{0.f};
    int count = 0;
  };
  // Numbers the main direction of a normal from 0 to 5: axis times two, plus one when negative.
  // (0, -1, 0) gives axis 1 and so 3. On a tie x wins over y, and y over z.
  auto bucket = [](const glm::vec3& n) {
    glm::vec3 a = glm::abs(n);
    int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
    return axis * 2 + (n[axis] < 0.f ? 1 : 0);
  };
  std::map<std::tuple<int, int, int, int>, uint32_t> clusterOf;
  std::vector<Acc> acc;
  std::vector<uint32_t> remap(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    // Floor and not a plain cast, because a cast rounds towards zero and would make the cells
    // around the origin twice as wide. With a 0.1 cell, 0.03 falls in cell 0 and -0.03 in cell -1.
    glm::vec3 q = glm::floor(positions[i] / cell);
    auto key = std::make_tuple(static_cast<int>(q.x), static_cast<int>(q.y), static_cast<int>(q.z), bucket(normals[i]));
    auto it = clusterOf.find(key);
    if (it == clusterOf.end()) {
      it = clusterOf.emplace(key, static_cast<uint32_t>(acc.size())).first;
      acc.emplace_back();
    }
    Acc& a = acc[it->second];
    a.p += positions[i];
    a.n += normals[i];
    a.c += colors[i];
    ++a.count;
    remap[i] = it->second;
  }
  std::vector<uint32_t> out;
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = remap[indices[t]], b = remap[indices[t + 1]], c = remap[indices[t + 2]];
    // A triangle with two corners in one cluster has shrunk to a line or a point. Dropping these
    // is what lowers the triangle count.
    if (a == b || b == c || a == c) continue;
    out.insert(out.end(), {a, b, c});
  }
  positions.clear();
  normals.clear();
  colors.clear();
  for (const Acc& a : acc) {
    // The count is at least 1, since a cluster is created by the vertex that is then added to it.
    float k = 1.f / static_cast<float>(a.count);
    positions.push_back(a.p * k);
    // Summed normals are brought back to unit length. If they cancel out there is no direction
    // left to scale, so straight up stands in and the division by zero is avoided.
    float len = glm::length(a.n);
    normals.push_back(len > 1e-6f ? a.n / len : glm::vec3(0, 1, 0));
    colors.push_back(a.c * k);
  }
  indices = std::move(out);
}

void ParkedCars::Write(const std::string& out) {
  for (const std::string& car : ParkedCarNames()) {
    fs::path dir = fs::path(out) / "meshes" / "cars";
    std::string glb = (dir / (car + ".glb")).string(), layoutFile = (dir / (car + ".layout.json")).string();
    Json layout = Desc::ReadFile(layoutFile);
    // Every visible mesh of the car in car space, by material.
    std::map<std::string, Part> parts;
    // Copies one mesh into the parts, sub-mesh s going to the part of materials[s]; sub-meshes
    // beyond the list are left out. `local` maps mesh indices to part indices, so a vertex shared
    // by triangles is copied once per sub-mesh and unused ones not at all.
    auto add = [&](const std::string& meshName, const std::vector<std::string>& materials, glm::vec3 offset, bool turn) {
      std::string error;
      auto mesh = engine::GltfIO::ReadMesh(glb, meshName, error);
      if (!mesh) throw std::runtime_error(error);
      for (int s = 0; s < mesh->subMeshCount() && s < static_cast<int>(materials.size()); ++s) {
        Part& part = parts[materials[static_cast<size_t>(s)]];
        std::map<uint32_t, uint32_t> local;
        for (uint32_t i : mesh->GetTriangles(s)) {
          auto it = local.find(i);
          if (it == local.end()) {
            glm::vec3 p = mesh->vertices()[i], n = mesh->normals()[i];
            // Half a turn about the vertical axis. Being a rotation and not a mirror image, it
            // leaves the winding of the triangles as it was.
            if (turn) p = {-p.x, p.y, -p.z}, n = {-n.x, n.y, -n.z};
            engine::Color c = mesh->colors().empty() ? engine::Color::white() : mesh->colors()[i];
            part.p.push_back(p + offset);
            part.n.push_back(n);
            part.c.push_back({c.r, c.g, c.b, c.a});
            it = local.emplace(i, static_cast<uint32_t>(part.p.size() - 1)).first;
          }
          part.idx.push_back(it->second);
        }
      }
    };
    for (const Json& m : layout.at("meshes")) {
      std::string kind = m.at("kind").get<std::string>();
      // Wheels are skipped here because they are added below, once at each wheel centre.
      if (kind == "collision" || kind == "steeringWheel" || kind == "wheel") continue;
      add(m.at("name").get<std::string>(), m.at("primitives").get<std::vector<std::string>>(), V(m.at("pivot")), false);
    }
    std::vector<std::string> wheelMaterials;
    for (const Json& m : layout.at("meshes"))
      if (m.at("kind") == "wheel") wheelMaterials = m.at("primitives").get<std::vector<std::string>>();
    // The one "Wheel" mesh serves all the centres; those whose name ends in L get it turned round,
    // so its outer side faces outwards there too.
    for (const auto& [where, centre] : layout.at("wheels").at("centers").items())
      add("Wheel", wheelMaterials, V(centre), where.back() == 'L');
    // The paint gets the coarser grid, 10 cm against 7 cm for the other materials.
    for (auto& [material, part] : parts) Simplify(part.p, part.n, part.c, part.idx, material == "paint" ? 0.1f : 0.07f);

    const Json& b = layout.at("bounds");
    glm::vec3 size = V(b.at("size")), centre = V(b.at("center"));
    // One mesh per car; the paint is the material of its "paint" sub-mesh (white vertices).
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = car;
    std::vector<glm::vec3> verts, normals;
    std::vector<engine::Color> colors;
    std::vector<std::vector<uint32_t>> subs;
    std::vector<std::string> materialNames;
    for (const auto& [material, part] : parts) {
      // Taken before the part's vertices are appended: its indices count from 0 and must be
      // shifted by what is already there. After 100 vertices, index 5 becomes 105.
      uint32_t base = static_cast<uint32_t>(verts.size());
      verts.insert(verts.end(), part.p.begin(), part.p.end());
      normals.insert(normals.end(), part.n.begin(), part.n.end());
      for (const Rgba& c : part.c) colors.push_back(material == "paint" ? engine::Color::white() : engine::Color(c.x, c.y, c.z, c.w));
      std::vector<uint32_t> idx;
      for (uint32_t i : part.idx) idx.push_back(base + i);
      subs.push_back(std::move(idx));
      // Pushed in step with subs, since the renderer's material list below has to follow the order
      // of the sub-meshes.
      materialNames.push_back(material);
    }
    mesh->SetVertices(std::move(verts));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetSubMeshCount(static_cast<int>(subs.size()));
    for (size_t s = 0; s < subs.size(); ++s) mesh->SetTriangles(std::move(subs[s]), static_cast<int>(s));
    std::string asset = "meshes/parked/" + car + ".glb";
    fs::create_directories(fs::path(out) / "meshes" / "parked");
    std::string error;
    if (!engine::GltfIO::WriteMeshes((fs::path(out) / asset).string(), {mesh.get()}, error)) throw std::runtime_error(error);

    for (const std::string& paint : ParkedPaintNames()) {
      std::string id = car + "_" + paint;
      Json materials = Json::array();
      for (const std::string& m : materialNames)
        materials.push_back(m == "paint" ? "materials/parked/" + paint + ".json" : "materials/car/" + m + ".json");
      // A sliding block with the car's weight: the lower body and the cabin as two boxes, resting on
      // the ground (no wheels turn; a shove slides it on its tyres' friction).
      float low = size.y * 0.6f;
      Json tmpl = {
          {"objects",
           {{{"name", "Parked " + car},
             {"layer", "Vehicle"},
             {"components",
              {{{"type", "Rigidbody"}, {"mass", layout.at("mass").get<float>()}, {"drag", 0.4}, {"angularDrag", 1.0},
                {"centerOfMass", {0.0, size.y * 0.35f, centre.z}}},
               {{"type", "BoxCollider"}, {"center", {0.0, low * 0.5f + 0.01f, centre.z}}, {"size", {size.x - 0.04f, low, size.z - 0.1f}},
                {"material", {{"dynamicFriction", 0.7}, {"staticFriction", 0.8}}}},
               {{"type", "MeshFilter"}, {"mesh", asset}},
               {{"type", "MeshRenderer"}, {"materials", materials}}}},
             {"children",
              {{{"name", "Cabin"},
                {"components",
                 {{{"type", "BoxCollider"}, {"center", {0.0, low + (size.y - low) * 0.5f, centre.z - size.z * 0.08f}},
                   {"size", {size.x * 0.82f, size.y - low, size.z * 0.5f}}}}}}}}}}}};
      fs::path tp = fs::path(out) / "prefabs" / "parked" / (id + ".json");
      fs::create_directories(tp.parent_path());
      std::ofstream f(tp);
      if (!f) throw std::runtime_error("cannot write " + tp.string());
      f << tmpl.dump(1) << "\n";
    }
  }
}

}  // namespace levelgen
