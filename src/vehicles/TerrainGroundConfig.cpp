/*
 * Describes one terrain layer entry to the serializer; the surface travels by value, so loading
 * fills the entry's own object instead of replacing the pointer.
 */
#include "vehicles/TerrainGroundConfig.h"

#include "engine/assets/Serialize.h"

namespace kit {

void TerrainGroundConfig::Reflect(engine::Fields<TerrainGroundConfig>& f) {
  f("Caption", &TerrainGroundConfig::Caption)("TextureIndex", &TerrainGroundConfig::TextureIndex)
      .Property<kit::GroundConfig>(
          "GroundConfig", [](const TerrainGroundConfig& t) { return *t.GroundConfig; },
          [](TerrainGroundConfig& t, const kit::GroundConfig& g) { *t.GroundConfig = g; });
}

}  // namespace kit
