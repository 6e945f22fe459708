#pragma once
// Static geometry as the district builder makes it: flat-shaded pieces (boxes, wedges, prisms,
// cylinders, quads) gathered into one vertex array with one triangle list per material, which is the
// layout of the engine's Mesh. Every face gets UVs in metres from a planar projection along its main
// axis (materials set their texture's size through their tiling), so textures run on across pieces
// without seams and at the same scale everywhere. Colours are display-space RGBA per vertex; they
// multiply the material's colour (one white facade material serves every building colour).
//
// Triangles (a, b, c) face the side (b − a) × (c − a) points to (docs/ARCHITECTURE.md). The builders
// take the outward normal they mean and order each face to match, so callers never think about
// winding.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Mesh;
}

namespace levelgen {

using Rgba = glm::vec4;

/// Yaw (degrees, positive turns +z toward +x) and position of a piece on the ground.
struct Place {
  glm::vec3 position{0.f};
  float yaw = 0.f;
  glm::vec3 Apply(const glm::vec3& local) const;
  glm::vec3 Rotate(const glm::vec3& dir) const;
};

class Geometry {
 public:
  /// A flat quad of four corners in order around its edge, facing `normal`.
  void Quad(const std::string& material, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
            const glm::vec3& normal, const Rgba& color);
  /// A flat triangle facing `normal`.
  void Triangle(const std::string& material, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                const glm::vec3& normal, const Rgba& color);
  /// An upright box of `size` whose bottom centre sits at `place` (turned by its yaw). `skipBottom`
  /// leaves the floor out (it stands on the ground and is never seen).
  void Box(const std::string& material, const Place& place, const glm::vec3& size, const Rgba& color, bool skipBottom = true);
  /// A box between two corners, axis-aligned.
  void BoxMinMax(const std::string& material, const glm::vec3& min, const glm::vec3& max, const Rgba& color, bool skipBottom = true);
  /// A ramp: `width` across, rising from 0 at local z = −length/2 to `height` at +length/2 (bottom
  /// centre at `place`); the high end is a vertical face.
  void Wedge(const std::string& material, const Place& place, float width, float length, float height, const Rgba& color);
  /// A gable roof over a width × length rectangle whose centre at eave height is `place`; the ridge
  /// runs along local z, `height` above the eaves; `overhang` metres past the walls.
  void GableRoof(const std::string& roofMaterial, const std::string& gableMaterial, const Place& place, float width,
                 float length, float height, float overhang, const Rgba& roofColor, const Rgba& gableColor);
  /// An upright cylinder (flat-shaded sides), base centre at `base`.
  void Cylinder(const std::string& material, const glm::vec3& base, float radius, float height, int segments,
                const Rgba& color, bool caps = true);
  /// An upright cone or frustum, base centre at `base`.
  void Cone(const std::string& material, const glm::vec3& base, float radius, float topRadius, float height, int segments,
            const Rgba& color);
  /// A box between two points (a beam, a post, a cable), `thickness` square.
  void Beam(const std::string& material, const glm::vec3& from, const glm::vec3& to, float thickness, const Rgba& color);

  /// Appends another geometry moved by `place`.
  void Append(const Geometry& other, const Place& place = {});

  bool empty() const { return positions_.empty(); }
  size_t vertexCount() const { return positions_.size(); }
  size_t triangleCount() const;
  /// Materials in the order of the mesh's sub-meshes.
  std::vector<std::string> materials() const;
  /// The engine mesh (sub-meshes in materials() order).
  std::shared_ptr<engine::Mesh> ToMesh(const std::string& name) const;
  /// Bounds of every vertex (min, max); zero when empty.
  std::pair<glm::vec3, glm::vec3> Bounds() const;

 private:
  uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const Rgba& c);
  std::vector<uint32_t>& Indices(const std::string& material);

  std::vector<glm::vec3> positions_, normals_;
  std::vector<glm::vec2> uvs_;
  std::vector<Rgba> colors_;
  std::map<std::string, std::vector<uint32_t>> indices_;
  std::vector<std::string> order_;  ///< materials by first use
};

}  // namespace levelgen
