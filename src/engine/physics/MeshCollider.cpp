#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/BulletTypes.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// Hulls get a thin rounding margin: Bullet adds it outside the points.
constexpr float kHullMargin = 0.01f;
// Meshes up to this many vertices collide with the hull of all their points; bigger ones with a hull
// reduced to ~42 points. Reducing costs ~0.1 ms at any size (Bullet's hull library), a full hull of
// 512 points costs a copy to build and ~0.4 us per support query.
constexpr int kFullHullPoints = 512;
/// A hull whose inertia can be held at that of an earlier build (Bullet derives it from the hull's
/// box, which a dent shrinks).
class HullShape final : public btConvexHullShape {
 public:
  using btConvexHullShape::btConvexHullShape;
  void calculateLocalInertia(btScalar mass, btVector3& inertia) const override {
    if (keptInertia) inertia = inertiaPerKg * mass;
    else btConvexHullShape::calculateLocalInertia(mass, inertia);
  }
  bool keptInertia = false;
  btVector3 inertiaPerKg{0, 0, 0};
};

}  // namespace

void MeshCollider::setSharedMesh(std::shared_ptr<Mesh> mesh) {
  uint64_t version = mesh ? mesh->version() : 0;
  if (mesh == mesh_ && version == builtVersion_) return;
  mesh_ = std::move(mesh);
  builtVersion_ = version;
  ShapeChanged();
}

void MeshCollider::setKeepMassOnRebuild(bool value) {
  keepMass_ = value;  // kept from the last build that measured (the undented one, when set before a dent)
}

void MeshCollider::setConvex(bool value) {
  if (convex_ == value) return;
  convex_ = value;
  ShapeChanged();
}

void MeshCollider::OnEnable() {
  if (!mesh_)
    if (auto* mf = GetComponent<MeshFilter>(); mf && mf->sharedMesh) setSharedMesh(mf->sharedMesh);
  Collider::OnEnable();
}

bool MeshCollider::BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const {
  if (!mesh_ || mesh_->vertexCount() == 0) return false;
  const auto& verts = mesh_->vertices();
  if (convex_ || convexOnly) {
    const int count = static_cast<int>(verts.size());
    // Kept mass properties (a dented mesh): the volume, centre and inertia of the first build stay
    // while the vertex count and scale do.
    const bool keep = keepMass_ && massCount_ == count && massScale_ == scale;
    std::vector<btVector3> points;
    btVector3 centroid(0, 0, 0);
    float volume = 0.f;
    if (!keep || count > kFullHullPoints) {
      // A reduced hull: a bounded number of points whatever the mesh size.
      btConvexHullShape cloud;
      for (const Vector3& v : verts) cloud.addPoint(detail::ToBt(v * scale), false);
      cloud.recalcLocalAabb();
      cloud.setMargin(0.f);
      btShapeHull hull(&cloud);
      if (hull.buildHull(0.f) && hull.numVertices() >= 4 && hull.numTriangles() > 0) {
        const btVector3* hp = hull.getVertexPointer();
        points.assign(hp, hp + hull.numVertices());
        // Volume and centroid from the hull's triangles (signed tetrahedra against the first point).
        const unsigned int* idx = hull.getIndexPointer();
        btVector3 o = points[0];
        btVector3 weighted(0, 0, 0);
        for (int t = 0; t < hull.numTriangles(); ++t) {
          btVector3 a = hp[idx[3 * t]] - o, b = hp[idx[3 * t + 1]] - o, c = hp[idx[3 * t + 2]] - o;
          float v = a.dot(b.cross(c)) / 6.f;
          volume += v;
          weighted += (a + b + c) * (v / 4.f);
        }
        if (std::abs(volume) > 1e-12f) centroid = o + weighted / volume;
        volume = std::abs(volume);
      }
      if (volume <= 1e-12f) {
        // Flat or degenerate: keep the raw points (Bullet copes with a flat hull).
        points.clear();
        for (const Vector3& v : verts) points.push_back(detail::ToBt(v * scale));
        volume = 0.f;
        centroid.setZero();
        for (const auto& p : points) centroid += p;
        centroid /= static_cast<btScalar>(points.size());
      }
      if (!keep) {
        massCount_ = count;
        massScale_ = scale;
        massVolume_ = volume;
        massCentroid_ = detail::FromBt(centroid);
      }
    }
    volume = massVolume_;
    centroid = detail::ToBt(massCentroid_);
    // A small collision mesh keeps every point: building that hull is a copy, and a support query over
    // a few hundred points costs well under a microsecond; interior points never win one.
    if (count <= kFullHullPoints) {
      points.clear();
      points.reserve(verts.size());
      for (const Vector3& v : verts) points.push_back(detail::ToBt(v * scale));
    }
    for (btVector3& p : points) p -= centroid;
    auto shape = std::make_unique<HullShape>(&points[0].x(), static_cast<int>(points.size()), static_cast<int>(sizeof(btVector3)));
    shape->setMargin(kHullMargin);
    if (keep) {
      shape->keptInertia = true;
      shape->inertiaPerKg = detail::ToBt(massInertia_);
    } else {
      btVector3 perKg;
      shape->calculateLocalInertia(1.f, perKg);
      massInertia_ = detail::FromBt(perKg);
    }
    out.shape = std::move(shape);
    out.offset = btTransform(btQuaternion::getIdentity(), centroid);
    out.volume = volume;
    return true;
  }
  // Static triangles: a BVH over a copy of the (scaled) vertices.
  std::vector<uint32_t> tris = mesh_->AllTriangles();
  if (tris.size() < 3) return false;
  for (uint32_t i : tris)
    if (i >= static_cast<uint32_t>(verts.size())) {
      Log::Error("[{}] MeshCollider: mesh \"{}\" names vertex {} of {}; no collision", objectName(), mesh_->name, i,
                 verts.size());
      return false;
    }
  out.vertices.reserve(verts.size() * 3);
  for (const Vector3& v : verts) {
    Vector3 s = v * scale;
    out.vertices.insert(out.vertices.end(), {s.x, s.y, s.z});
  }
  out.indices.assign(tris.begin(), tris.end() - static_cast<long>(tris.size() % 3));
  out.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(out.indices.size() / 3), out.indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(verts.size()), out.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshInterface.get(), true);
  out.concave = true;
  out.volume = 0.f;
  return true;
}

void MeshCollider::Reflect(Fields<MeshCollider>& f) {
  f.Inherit<Collider>()
      .Property<bool>("convex", [](const MeshCollider& c) { return c.convex(); }, [](MeshCollider& c, bool v) { c.setConvex(v); })
      .Property<std::shared_ptr<Mesh>>("sharedMesh", [](const MeshCollider& c) { return c.sharedMesh(); },
                                       [](MeshCollider& c, std::shared_ptr<Mesh> m) { c.setSharedMesh(std::move(m)); });
}

}  // namespace engine
