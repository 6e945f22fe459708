#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/physics/detail/BulletTypes.h"

namespace engine {

void BoxCollider::setCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::setSize(const Vector3& s) {
  size_ = glm::abs(s);
  ShapeChanged();
}

bool BoxCollider::BuildShape(detail::ShapeData& out, const Vector3& scale, bool) const {
  Vector3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vector3(1e-4f));
  out.offset = btTransform(btQuaternion::getIdentity(), detail::ToBt(center_ * scale));
  out.volume = 8.f * half.x * half.y * half.z;
  // Bullet's convex contact tests lose precision on shapes much larger than the bodies touching them:
  // a car's hull on a road box kilometres long gets false contacts that throw it about. Long boxes
  // (roads, floors) are therefore built from tiles of at most kTile metres; rays against them stay
  // exact (see detail/ExactRay).
  // Every tile is the same box, so one shape serves them all. Past kMaxTiles (a floor of some 25 km
  // square) the tiles grow instead, keeping the compound's memory (~150 bytes a tile) bounded.
  constexpr float kTile = 100.f;
  constexpr double kMaxTiles = 65536.0;
  float tile = kTile;
  const double tiles = std::ceil(2.0 * half.x / kTile) * std::ceil(2.0 * half.z / kTile);
  if (tiles > kMaxTiles) tile = static_cast<float>(kTile * std::sqrt(tiles / kMaxTiles)) * 1.01f;
  int nx = static_cast<int>(std::ceil(2.f * half.x / tile)), nz = static_cast<int>(std::ceil(2.f * half.z / tile));
  if (nx * nz <= 1) {
    out.shape = std::make_unique<btBoxShape>(detail::ToBt(half));
    return true;
  }
  auto compound = std::make_unique<btCompoundShape>(true, nx * nz);
  compound->setUserIndex(detail::kTiledBoxShape);
  const float tx = half.x / static_cast<float>(nx), tz = half.z / static_cast<float>(nz);
  auto shared = std::make_unique<btBoxShape>(btVector3(tx, half.y, tz));
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      btVector3 at(-half.x + tx * (2.f * static_cast<float>(i) + 1.f), 0.f, -half.z + tz * (2.f * static_cast<float>(k) + 1.f));
      compound->addChildShape(btTransform(btQuaternion::getIdentity(), at), shared.get());
    }
  out.inner.push_back(std::move(shared));
  out.shape = std::move(compound);
  return true;
}

void BoxCollider::Reflect(Fields<BoxCollider>& f) {
  f.Inherit<Collider>()
      .Property<Vector3>("center", [](const BoxCollider& c) { return c.center(); }, [](BoxCollider& c, Vector3 v) { c.setCenter(v); })
      .Property<Vector3>("size", [](const BoxCollider& c) { return c.size(); }, [](BoxCollider& c, Vector3 v) { c.setSize(v); });
}

}  // namespace engine
