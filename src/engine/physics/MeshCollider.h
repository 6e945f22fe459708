#pragma once
// A collider from a mesh. On a body, or with `convex` set, it is the convex hull of the vertices: of
// all of them for meshes of up to 512 vertices (a rebuild is a copy: a few microseconds), reduced to
// at most ~42 points for bigger ones (about a millisecond even for large meshes; keep collision meshes
// low-poly). With keepMassOnRebuild (set by code that dents the mesh) a rebuild with as many vertices
// keeps the volume, centre and inertia of the first build, so the body's mass properties do not jump
// (the crumpled metal is still there). A static non-convex mesh collides with its triangles (BVH;
// slow to rebuild, meant for the world). Setting the mesh again — the same mesh after its vertices
// changed, or another one — rebuilds the shape before the next step; setting it unchanged does
// nothing. Without a mesh of its own it takes the MeshFilter's when it is enabled.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void setSharedMesh(std::shared_ptr<Mesh> mesh);
  bool convex() const { return convex_; }
  void setConvex(bool value);
  /// Rebuilds from a mesh with the same vertex count (and scale) keep the hull's volume, centre and
  /// inertia from the last build that measured them: for meshes that are dented in place, whose body
  /// should keep its mass properties.
  bool keepMassOnRebuild() const { return keepMass_; }
  void setKeepMassOnRebuild(bool value);

  void OnEnable() override;
  bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const override;
  static void Reflect(Fields<MeshCollider>& f);

 private:
  std::shared_ptr<Mesh> mesh_;
  uint64_t builtVersion_ = 0;  // mesh version the current shape was made from
  bool convex_ = false;
  bool keepMass_ = false;
  // Mass properties of the last measured hull build (massCount_ 0: none).
  mutable int massCount_ = 0;
  mutable Vector3 massScale_{0.f};
  mutable float massVolume_ = 0.f;
  mutable Vector3 massCentroid_{0.f};
  mutable Vector3 massInertia_{0.f};  // per kg, about the centre
};

}  // namespace engine
