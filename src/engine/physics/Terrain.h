#pragma once
// A height-field terrain placed at its object's position (the grid's corner; terrains do not rotate
// or scale). The collider is a separate TerrainCollider on the same object.

#include <memory>

#include "engine/assets/FieldsFwd.h"
#include "engine/physics/TerrainData.h"
#include "engine/scene/Component.h"

namespace engine {

class Terrain final : public Component {
 public:
  std::shared_ptr<TerrainData> terrainData;

  /// Ground height (world y) under a world point; the terrain's own y when outside it or without data.
  float SampleHeight(const Vector3& worldPosition) const;
  Vector3 GetPosition() const;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Terrain>& f);
};

}  // namespace engine
