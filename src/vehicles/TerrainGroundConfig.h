#pragma once
// The surface of one texture layer of a terrain.

#include <cstdint>
#include <string>

#include "engine/assets/FieldsFwd.h"
#include "vehicles/GroundConfig.h"

namespace kit {

struct TerrainGroundConfig {
  std::string Caption;
  uint8_t TextureIndex = 0;  ///< the terrain's texture layer
  GroundConfigPtr GroundConfig = std::make_shared<kit::GroundConfig>();

  static void Reflect(engine::Fields<TerrainGroundConfig>& f);
};

}  // namespace kit
