#pragma once
// A collider from a mesh. On a body, or with `convex` set, it is the convex hull of the vertices,
// reduced to at most ~42 points (a dent rebuilds it in about a millisecond even for large meshes; keep
// collision meshes low-poly anyway). A static non-convex mesh collides with its triangles (BVH; slow to
// rebuild, meant for the world). Setting the mesh again — the same mesh after its vertices changed, or
// another one — rebuilds the shape before the next step; setting it unchanged does nothing. Without a
// mesh of its own it takes the MeshFilter's when it is enabled.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void setSharedMesh(std::shared_ptr<Mesh> mesh);
  bool convex() const { return convex_; }
  void setConvex(bool value);

  void OnEnable() override;
  bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const override;
  static void Reflect(Fields<MeshCollider>& f);

 private:
  std::shared_ptr<Mesh> mesh_;
  uint64_t builtVersion_ = 0;  // mesh version the current shape was made from
  bool convex_ = false;
};

}  // namespace engine
