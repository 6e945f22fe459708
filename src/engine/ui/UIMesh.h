#pragma once
// Geometry of user-interface graphics, built on the CPU every frame: positions in the element's local
// layout space, then moved to world space and batched by the UI system.

#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace engine::ui {

class UIMesh {
 public:
  struct Vertex {
    Vector3 position{0.f};
    Vector2 uv{0.f};
    Color color = Color::white();
    Color outlineColor = Color::clear();  ///< distance-field glyphs: colour of the outline band
    /// x: 0 image texel, 1 distance-field glyph; y: outline width in distance units (0..0.45);
    /// z: distance units per layout unit at this glyph's size (for effects); w: 1 on shadow copies.
    Vector4 params{0.f};
  };

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  bool empty() const { return indices.empty(); }
  /// Corners in order bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const Vertex& bl, const Vertex& tl, const Vertex& tr, const Vertex& br) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {bl, tl, tr, br});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  uint32_t AddVertex(const Vertex& v) {
    vertices.push_back(v);
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
};

}  // namespace engine::ui
