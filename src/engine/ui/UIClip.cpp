/*
 * Cuts world-space triangles to a rectangle in a mask's plane. Every vertex is first projected
 * into mask space; whole-mesh tests then settle the simple cases, and otherwise triangles are
 * clipped one at a time into scratch, which is swapped with the mesh. Only the tests use mask
 * coordinates, and the output positions stay in world space. After a swap scratch holds the old
 * geometry, so callers should not read it as a result.
 */
#include "engine/ui/UIClip.h"

#include <algorithm>
#include <array>

namespace engine::ui::detail {

namespace {

// Carrying the mask position with the vertex lets later edges test new corners without
// transforming them again.
struct ClipVertex {
  UIMesh::Vertex v;
  Vector2 local;  ///< position in the mask's plane
};

UIMesh::Vertex LerpVertex(const UIMesh::Vertex& a, const UIMesh::Vertex& b, float t) {
  UIMesh::Vertex o;
  o.position = a.position + (b.position - a.position) * t;
  o.uv = a.uv + (b.uv - a.uv) * t;
  auto lerpColor = [t](const Color& x, const Color& y) {
    return Color(x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t);
  };
  o.color = lerpColor(a.color, b.color);
  o.outlineColor = lerpColor(a.outlineColor, b.outlineColor);
  o.params = a.params + (b.params - a.params) * t;
  return o;
}

/// Keeps the part of `poly` where side(local) >= 0 (side is linear along edges).
template <class Side>
int ClipAgainst(const ClipVertex* in, int n, ClipVertex* out, Side side) {
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % n];
    float da = side(a.local), db = side(b.local);
    if (da >= 0.f) out[m++] = a;
    if ((da >= 0.f) != (db >= 0.f)) {
      // The ends lie on different sides, so da - db cannot be zero. With da 3 and db -1, t is
      // 0.75.
      float t = da / (da - db);
      out[m++] = ClipVertex{LerpVertex(a.v, b.v, t), a.local + (b.local - a.local) * t};
    }
  }
  return m;
}

}  // namespace

bool ClipToRect(UIMesh& mesh, const Matrix4x4& worldToMask, const Rect& rect, UIMesh& scratch) {
  if (mesh.empty()) return false;
  // Ordering the edges makes a rect with negative width or height work too.
  const float x0 = std::min(rect.xMin(), rect.xMax()), x1 = std::max(rect.xMin(), rect.xMax());
  const float y0 = std::min(rect.yMin(), rect.yMax()), y1 = std::max(rect.yMin(), rect.yMax());
  static thread_local std::vector<Vector2> local;  // kept between calls: no allocation per frame
  local.resize(mesh.vertices.size());
  bool allInside = true;
  Vector2 lo(1e30f), hi(-1e30f);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    Vector3 p = Vector3(worldToMask * Vector4(mesh.vertices[i].position, 1.f));
    local[i] = Vector2(p.x, p.y);
    lo = glm::min(lo, local[i]);
    hi = glm::max(hi, local[i]);
    if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) allInside = false;
  }
  if (allInside) return true;
  // Catches meshes wholly beyond one edge, mere contact included. One that passes a corner
  // diagonally can get through and lose all its triangles below.
  if (hi.x <= x0 || lo.x >= x1 || hi.y <= y0 || lo.y >= y1) {
    mesh.Clear();
    return false;
  }

  scratch.Clear();
  // A triangle cut by four edges has at most 3 + 4 corners.
  std::array<ClipVertex, 8> a{}, b{};
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
    auto inside = [&](uint32_t i) {
      return local[i].x >= x0 && local[i].x <= x1 && local[i].y >= y0 && local[i].y <= y1;
    };
    if (inside(i0) && inside(i1) && inside(i2)) {
      uint32_t base = static_cast<uint32_t>(scratch.vertices.size());
      // Kept triangles get their own three vertices, so sharing between neighbours is not
      // preserved.
      scratch.vertices.insert(scratch.vertices.end(), {mesh.vertices[i0], mesh.vertices[i1], mesh.vertices[i2]});
      scratch.indices.insert(scratch.indices.end(), {base, base + 1, base + 2});
      continue;
    }
    a[0] = {mesh.vertices[i0], local[i0]};
    a[1] = {mesh.vertices[i1], local[i1]};
    a[2] = {mesh.vertices[i2], local[i2]};
    int n = 3;
    // Input and output must be different buffers. Four passes alternate between a and b and end in
    // a, which is read below.
    n = ClipAgainst(a.data(), n, b.data(), [x0](const Vector2& p) { return p.x - x0; });
    n = ClipAgainst(b.data(), n, a.data(), [x1](const Vector2& p) { return x1 - p.x; });
    n = ClipAgainst(a.data(), n, b.data(), [y0](const Vector2& p) { return p.y - y0; });
    n = ClipAgainst(b.data(), n, a.data(), [y1](const Vector2& p) { return y1 - p.y; });
    if (n < 3) continue;
    uint32_t base = static_cast<uint32_t>(scratch.vertices.size());
    for (int k = 0; k < n; ++k) scratch.vertices.push_back(a[static_cast<size_t>(k)].v);
    // A convex polygon fans from its first corner: n = 5 gives (0,1,2), (0,2,3), (0,3,4).
    for (int k = 1; k + 1 < n; ++k)
      scratch.indices.insert(scratch.indices.end(), {base, base + static_cast<uint32_t>(k), base + static_cast<uint32_t>(k + 1)});
  }
  // Swapping keeps both allocations for reuse.
  std::swap(mesh.vertices, scratch.vertices);
  std::swap(mesh.indices, scratch.indices);
  return !mesh.empty();
}

}  // namespace engine::ui::detail
