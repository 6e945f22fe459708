/*
 * Collects meshes into a model, storing each one relative to its pivot, and then completes the
 * model as a whole. Part and Lamp both go through Add and fill in the extra fields on the entry it
 * returns. Finish comes last, since it colours and measures only the meshes present by then.
 */
#include "carmesh/ModelParts.h"

namespace carmesh {

// The returned pointer aims into model_.meshes and holds only until that vector reallocates; the
// constructor reserves room for 40 entries.
MeshEntry* ModelParts::Add(MeshData mesh, const std::string& name, const std::string& kind, const glm::vec3& pivot,
                           const std::string& parent) {
  MeshEntry e;
  e.kind = kind;
  e.pivot = pivot;
  e.parent = parent;
  e.mesh = std::move(mesh);
  e.mesh.name = name;
  e.mesh.Translate(-pivot);
  model_.meshes.push_back(std::move(e));
  return &model_.meshes.back();
}

MeshEntry* ModelParts::Part(MeshData mesh, const std::string& name, const glm::vec3& pivot, float mass, std::vector<Joint> joints) {
  // Measured before the move, while the mesh is still in vehicle space; the check points are
  // shifted into the part's frame below.
  Box3 b = mesh.Bounds();
  MeshEntry* e = Add(std::move(mesh), name, "part", pivot);
  e->mass = mass;
  e->joints = std::move(joints);
  // A hit near any of these points loosens the part; the bottom ones catch bumper-height hits.
  const glm::vec3 c = b.center();
  e->checkPoints = {c, {b.min.x, c.y, c.z}, {b.max.x, c.y, c.z}, {c.x, c.y, b.min.z}, {c.x, c.y, b.max.z},
                    {c.x, b.min.y, c.z}, {b.min.x, b.min.y, c.z}, {b.max.x, b.min.y, c.z}};
  for (glm::vec3& p : e->checkPoints) p -= pivot;
  return e;
}

MeshEntry* ModelParts::Lamp(MeshData lens, const std::string& name, const std::string& lightType, const glm::vec3& centre,
                            const std::string& parent) {
  MeshEntry* e = Add(std::move(lens), name, "lamp", centre, parent);
  e->lightType = lightType;
  return e;
}

void ModelParts::Finish(const glm::vec3& wheelHalf) {
  for (MeshEntry& e : model_.meshes) {
    e.mesh.RemoveDegenerate(1e-12f);
    e.mesh.Colorize([&](const std::string& mat) {
      auto it = model_.materials.find(mat);
      return it == model_.materials.end() ? glm::vec4(1, 0, 1, 1) : it->second;
    });
  }
  for (const MeshEntry& e : model_.meshes) {
    // Wheel meshes are skipped because their place comes from wheelCenters, added as boxes below.
    if (e.kind == "collision" || e.kind == "wheel") continue;
    // Positions are relative to the pivot, so adding it back gives vehicle space.
    for (const glm::vec3& p : e.mesh.positions) model_.bounds.Add(p + e.pivot);
  }
  for (const auto& [where, w] : model_.wheelCenters) {
    model_.bounds.Add(w - wheelHalf);
    model_.bounds.Add(w + wheelHalf);
  }
}

}  // namespace carmesh
