/*
 * Turns a world position into a terrain surface in two steps: position to grid cell, then the
 * cell's dominant layer to a surface. Awake builds the layer map and notes where the terrain
 * stands, and it fills the cell cache when none was stored. GetGroundConfig relies on all of this,
 * so it gives useful answers only after Awake, and it falls back to DefaultConfig whenever a step
 * fails.
 */
#include "vehicles/TerrainGroundEntity.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace kit {

void TerrainGroundEntity::Awake() {
  GroundConfigsDictionary.clear();
  for (const TerrainGroundConfig& entry : GroundConfigs) {
    // The first entry for a layer wins: with two entries for layer 3, the second is logged and
    // ignored.
    if (GroundConfigsDictionary.count(entry.TextureIndex)) {
      engine::Log::Error("[TerrainGroundDetection.GroundConfigs] The value [{}] is already in the dictionary",
                         static_cast<int>(entry.TextureIndex));
      continue;
    }
    // The map shares the entry's surface object, so later edits of its values show without a
    // rebuild.
    GroundConfigsDictionary.emplace(entry.TextureIndex, entry.GroundConfig);
  }
  Terrain = GetComponent<engine::Terrain>();
  TerrainData = Terrain ? Terrain->terrainData : nullptr;
  // Read once: lookups keep using this origin even if the terrain is moved afterwards.
  TerrainPos = transform().position();
  // There is no editor to cache the dominant layers ahead of time: a terrain authored without them
  // (a generated one) caches them as it wakes.
  if (DominateTextures.empty() && TerrainData) CacheDominantTextures();
}

const GroundConfigPtr& TerrainGroundEntity::GetGroundConfig(const engine::Vector3& position) {
  // The negated tests also catch NaN, and a step of 0 would otherwise be a divisor below.
  if (!(StepX > 0.f) || !(StepZ > 0.f) || DominateTextures.empty()) return DefaultConfig;
  // With the terrain at x = 10 and cells of 2, position 15 gives 2.5, which is cut to cell 2.
  float fx = (position.x - TerrainPos.x) / StepX;
  float fz = (position.z - TerrainPos.z) / StepZ;
  // Outside the grid there is no cell: the default surface (also keeps the index inside the array).
  if (!(fx >= 0.f) || !(fz >= 0.f)) return DefaultConfig;
  size_t width = TerrainData ? static_cast<size_t>(TerrainData->alphamapWidth())
                             : static_cast<size_t>(std::lround(std::sqrt(static_cast<double>(DominateTextures.size()))));
  size_t ix = static_cast<size_t>(fx), iz = static_cast<size_t>(fz);
  if (ix >= width || iz >= width) return DefaultConfig;
  size_t index = ix * width + iz;
  if (index >= DominateTextures.size()) return DefaultConfig;
  // The returned reference points into the map or at DefaultConfig, so do not hold it across
  // another Awake, which clears the map.
  auto it = GroundConfigsDictionary.find(DominateTextures[index]);
  return it != GroundConfigsDictionary.end() ? it->second : DefaultConfig;
}

void TerrainGroundEntity::CacheDominantTextures() {
  // Before Awake has run, TerrainData is still empty and the data comes straight from the terrain
  // component.
  std::shared_ptr<engine::TerrainData> data = TerrainData;
  if (!data)
    if (auto* t = GetComponent<engine::Terrain>()) data = t->terrainData;
  if (!data) {
    engine::Log::Error("[{}] TerrainGroundEntity: no terrain data to cache the dominant textures from", objectName());
    return;
  }
  int width = data->alphamapWidth();
  int height = data->alphamapHeight();
  int layers = data->alphamapLayers();
  StepX = data->size().x / static_cast<float>(width);
  StepZ = data->size().z / static_cast<float>(height);
  DominateTextures.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (int x = 0; x < width; ++x)
    for (int z = 0; z < height; ++z) {
      int best = 0;
      float bestWeight = data->GetAlphamap(x, z, 0);
      for (int layer = 1; layer < layers; ++layer) {
        float w = data->GetAlphamap(x, z, layer);
        if (w > bestWeight) {
          bestWeight = w;
          best = layer;
        }
      }
      DominateTextures[static_cast<size_t>(width) * static_cast<size_t>(x) + static_cast<size_t>(z)] = static_cast<uint8_t>(best);
    }
  engine::Log::Info("Dominant textures cached");
}

void TerrainGroundEntity::Reflect(engine::Fields<TerrainGroundEntity>& f) {
  f.Property<GroundConfig>(
       "DefaultConfig", [](const TerrainGroundEntity& e) { return *e.DefaultConfig; },
       [](TerrainGroundEntity& e, const GroundConfig& g) { *e.DefaultConfig = g; })(
       "GroundConfigs", &TerrainGroundEntity::GroundConfigs)("DominateTextures", &TerrainGroundEntity::DominateTextures)(
       "StepX", &TerrainGroundEntity::StepX)("StepZ", &TerrainGroundEntity::StepZ);
}

}  // namespace kit
