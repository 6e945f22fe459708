#pragma once
// Mesh data on the CPU: positions, normals, UVs, colours and triangle lists per sub-mesh. Gameplay code
// may rewrite the vertex data (a dent); every change bumps `version`, which the renderer compares to
// upload at most once per change, and which mesh colliders compare to rebuild their shapes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Math.h"

namespace engine {

struct Bounds {
  Vector3 center{0.f};
  Vector3 extents{0.f};
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.f; }
  void Encapsulate(const Vector3& p);
  static Bounds FromMinMax(const Vector3& mn, const Vector3& mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

class Mesh : public Asset {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = default;
  Mesh& operator=(const Mesh&) = default;

  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }

  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetColors(std::vector<Color> c);
  /// Writable access to the positions; call MarkChanged() when done.
  std::vector<Vector3>& EditVertices() { return vertices_; }
  std::vector<Vector3>& EditNormals() { return normals_; }

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int n) { subMeshes_.resize(static_cast<size_t>(n < 0 ? 0 : n)); MarkChanged(); }
  const std::vector<uint32_t>& GetTriangles(int subMesh) const { return subMeshes_[static_cast<size_t>(subMesh)]; }
  void SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
  /// All sub-meshes' indices, in order.
  std::vector<uint32_t> AllTriangles() const;

  /// Smooth normals from the triangles (area-weighted).
  void RecalculateNormals();
  void RecalculateBounds();
  /// Sets the bounds without visiting the vertices, for code that keeps its own box round them (a
  /// dent); valid until the next change, after which they are recomputed on read as usual.
  void SetBounds(const Bounds& b) {
    bounds_ = b;
    boundsVersion_ = version_;
  }
  /// Local bounding box of the vertices; recomputed on first read after a change (a dent included).
  const Bounds& bounds() const;
  /// Drops all vertex data and triangles (one empty sub-mesh remains).
  void Clear();

  void MarkChanged() { ++version_; }
  uint64_t version() const { return version_; }

  /// Free for a back end's own bookkeeping; the GL renderer keys its copies by mesh object and
  /// compares version() instead.
  mutable uint64_t gpuVersion = 0;
  mutable uint32_t gpuHandle = 0;

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<uint32_t>> subMeshes_{1};
  mutable Bounds bounds_;
  mutable uint64_t boundsVersion_ = 0;
  uint64_t version_ = 1;
};

}  // namespace engine
