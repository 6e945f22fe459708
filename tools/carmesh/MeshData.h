#pragma once
// A mesh as the tool builds it: one vertex array (positions, normals, linear RGBA colours) shared by
// several primitives, each a triangle list of one material. This is the layout of the engine's Mesh
// (vertex arrays plus one index list per sub-mesh) and of the .glb files (the primitives of a glTF mesh
// share their attribute accessors). A vertex belongs to one primitive only, so colours stay crisp along
// material borders. Triangles (a, b, c) face the side (b − a) × (c − a) points to.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace carmesh {

struct Primitive {
  std::string material;
  std::vector<uint32_t> indices;
};

struct Box3 {
  glm::vec3 min{1e30f}, max{-1e30f};
  bool empty() const { return min.x > max.x; }
  void Add(const glm::vec3& p);
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return max - min; }
};

class MeshData {
 public:
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> colors;
  std::vector<Primitive> primitives;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const;
  bool empty() const { return positions.empty(); }

  uint32_t AddVertex(const glm::vec3& p, const glm::vec3& n = glm::vec3(0.f));
  /// The primitive of that material (made on first use).
  Primitive& PrimitiveFor(const std::string& material);
  const Primitive* FindPrimitive(const std::string& material) const;
  void AddTriangle(const std::string& material, uint32_t a, uint32_t b, uint32_t c);

  /// Appends another mesh (its vertices keep their normals; primitives merge by material).
  void Append(const MeshData& other);
  /// Area-weighted smooth normals. Vertices at the same position share their normal (so material
  /// borders and seams do not show), unless they belong to different calls of this function.
  void ComputeNormals();
  /// Drops triangles of (near) zero area and vertices no triangle uses.
  void RemoveDegenerate(float minArea = 1e-9f);
  /// Reverses every triangle (the mesh then faces the other way); normals are negated.
  void Flip();
  void Translate(const glm::vec3& offset);
  Box3 Bounds() const;
  float Area() const;
  /// Sets each vertex's colour from the material of the primitive that uses it.
  template <typename ColorOf>
  void Colorize(ColorOf colorOf) {
    colors.assign(positions.size(), glm::vec4(1.f));
    for (const Primitive& p : primitives)
      for (uint32_t i : p.indices) colors[i] = colorOf(p.material);
  }
};

}  // namespace carmesh
