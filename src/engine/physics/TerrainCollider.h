#pragma once
// The collision surface of a terrain (a Bullet height field). It takes its data from the Terrain on
// the same object unless given its own, and rebuilds when the data's version changes.

#include <cstdint>

#include "engine/physics/Collider.h"
#include "engine/physics/TerrainData.h"

namespace engine {

class TerrainCollider final : public Collider {
 public:
  const std::shared_ptr<TerrainData>& terrainData() const { return data_; }
  void setTerrainData(std::shared_ptr<TerrainData> data);

  void OnEnable() override;
  bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const override;
  /// Rebuilds when the data changed since the shape was made (the world calls it before each step).
  void CheckDataVersion();
  static void Reflect(Fields<TerrainCollider>& f);

 private:
  std::shared_ptr<TerrainData> data_;
  mutable uint64_t builtVersion_ = 0;
};

}  // namespace engine
