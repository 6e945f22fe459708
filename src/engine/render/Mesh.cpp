/*
 * Stores vertex streams and per-sub-mesh index lists, and derives smooth normals and a bounding
 * box from them. Each setter here ends in MarkChanged(), and that version bump is what makes the
 * cached box stale. The box is then rebuilt by the next bounds() call, not by the setter.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

namespace engine {

void Bounds::Encapsulate(const Vector3& p) {
  Vector3 mn = glm::min(min(), p), mx = glm::max(max(), p);
  *this = FromMinMax(mn, mx);
}

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  MarkChanged();
}
void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  MarkChanged();
}
void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  MarkChanged();
}
void Mesh::SetColors(std::vector<Color> c) {
  colors_ = std::move(c);
  MarkChanged();
}

// A gap is filled with empty sub-meshes: setting index 3 on a mesh with one adds 1 and 2 empty. A
// negative index is ignored.
void Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh) {
  if (subMesh < 0) return;
  if (static_cast<size_t>(subMesh) >= subMeshes_.size()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
  subMeshes_[static_cast<size_t>(subMesh)] = std::move(indices);
  MarkChanged();
}

std::vector<uint32_t> Mesh::AllTriangles() const {
  std::vector<uint32_t> all;
  for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
  return all;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size(), Vector3(0.f));
  for (const auto& sub : subMeshes_) {
    // One or two indices left over at the end are skipped: 7 indices give two triangles.
    for (size_t i = 0; i + 2 < sub.size(); i += 3) {
      uint32_t a = sub[i], b = sub[i + 1], c = sub[i + 2];
      if (a >= vertices_.size() || b >= vertices_.size() || c >= vertices_.size()) continue;
      // Triangles are wound so that (b − a) × (c − a) points out of the surface; its length weights by area.
      Vector3 f = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      n[a] += f;
      n[b] += f;
      n[c] += f;
    }
  }
  for (auto& v : n) {
    float l = glm::length(v);
    // A vertex that no valid triangle uses has a zero sum, which cannot be normalised, so it
    // points up.
    v = l > 1e-12f ? v / l : Vec3::up;
  }
  normals_ = std::move(n);
  MarkChanged();
}

const Bounds& Mesh::bounds() const {
  if (boundsVersion_ != version_) const_cast<Mesh*>(this)->RecalculateBounds();
  return bounds_;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  subMeshes_.assign(1, {});
  MarkChanged();
}

void Mesh::RecalculateBounds() {
  // Stamped before the empty-mesh return too, so an empty mesh is not recomputed at every read.
  boundsVersion_ = version_;
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const auto& v : vertices_) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  bounds_ = Bounds::FromMinMax(mn, mx);
}

}  // namespace engine
