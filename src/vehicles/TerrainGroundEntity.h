#pragma once
// The surfaces of a terrain: each cell of its texture-weight grid takes the surface of its dominant
// texture layer. The dominant layers are cached once at authoring time (CacheDominantTextures) and
// stored with the scene, so that play answers with an array index and a small map.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainData.h"
#include "vehicles/IGroundEntity.h"
#include "vehicles/TerrainGroundConfig.h"

namespace kit {

class TerrainGroundEntity : public IGroundEntity {
 public:
  /// Surface of the layers without an entry of their own, and of positions outside the terrain.
  GroundConfigPtr DefaultConfig = std::make_shared<GroundConfig>();
  std::vector<TerrainGroundConfig> GroundConfigs;
  /// Dominant layer of each grid cell, [x × grid width + z]; cached with StepX and StepZ.
  std::vector<uint8_t> DominateTextures;
  float StepX = 0.f;  ///< world size of a grid cell along x
  float StepZ = 0.f;  ///< and along z

  // Found or built at wake-up.
  std::map<uint8_t, GroundConfigPtr> GroundConfigsDictionary;
  engine::Ref<engine::Terrain> Terrain;
  std::shared_ptr<engine::TerrainData> TerrainData;
  engine::Vector3 TerrainPos{0.f};

  void Awake() override;
  const GroundConfigPtr& GetGroundConfig(const engine::Vector3& position) override;
  /// Authoring: finds the dominant layer of every cell (largest weight, the lower layer on ties,
  /// layer 0 when all are 0) and the cell size.
  void CacheDominantTextures();

  static void Reflect(engine::Fields<TerrainGroundEntity>& f);
};

}  // namespace kit
