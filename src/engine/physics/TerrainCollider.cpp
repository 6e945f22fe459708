/*
 * Builds a Bullet height field from shared TerrainData and records the data version it was built
 * from. CheckDataVersion compares the two numbers later and reports a changed shape when they
 * differ.
 */
#include "engine/physics/TerrainCollider.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/detail/BulletTypes.h"
#include "engine/scene/GameObject.h"

namespace engine {

void TerrainCollider::setTerrainData(std::shared_ptr<TerrainData> data) {
  data_ = std::move(data);
  // Called directly, since two data objects can carry the same version number.
  ShapeChanged();
}

void TerrainCollider::OnEnable() {
  if (!data_)
    if (auto* t = GetComponent<Terrain>()) data_ = t->terrainData;
  Collider::OnEnable();
}

void TerrainCollider::CheckDataVersion() {
  if (data_ && data_->version() != builtVersion_) ShapeChanged();
}

bool TerrainCollider::BuildShape(detail::ShapeData& out, const Vector3& scale, bool) const {
  if (!data_) return false;
  const TerrainData& d = *data_;
  builtVersion_ = d.version();
  int n = d.heightmapResolution();
  out.heights = d.heights();
  // Bullet keeps the pointer, so the samples are copied into `out` and must outlive the shape. The
  // fixed 0..1 range keeps the box centre at half of size.y, whatever the samples hold.
  auto shape = std::make_unique<btHeightfieldTerrainShape>(n, n, out.heights.data(), 0.f, 1.f, 1, false);
  Vector3 s = glm::abs(scale);
  Vector3 size = d.size();
  float cell = static_cast<float>(n - 1);
  // n samples span n - 1 cells: 33 samples over 100 m make cells of 3.125 m.
  shape->setLocalScaling(btVector3(size.x / cell * s.x, size.y * s.y, size.z / cell * s.z));
  // Bullet centres the field on its bounding box; the terrain's position is its corner at height 0.
  out.offset = btTransform(btQuaternion::getIdentity(), btVector3(0.5f * size.x * s.x, 0.5f * size.y * s.y, 0.5f * size.z * s.z));
  out.shape = std::move(shape);
  out.concave = true;
  return true;
}

void TerrainCollider::Reflect(Fields<TerrainCollider>& f) {
  f.Inherit<Collider>().Property<std::shared_ptr<TerrainData>>(
      "terrainData", [](const TerrainCollider& c) { return c.terrainData(); },
      [](TerrainCollider& c, std::shared_ptr<TerrainData> d) { c.setTerrainData(std::move(d)); });
}

}  // namespace engine
