#pragma once
// A terrain's data: a square height grid and a square grid of texture-layer weights, both spread over
// `size` (x, maximum height, z) from the terrain's position (its corner with the smallest x and z).
//
// Heights are stored normalised (0..1 of size.y), indexed [z][x] like the samples of an image rows by
// z. Weights are indexed [x][z][layer], each cell's weights normally summing to 1.

#include <cstdint>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Math.h"

namespace engine {

class TerrainData : public Asset {
 public:
  TerrainData();

  /// Samples per side (≥ 2); changing it resets the heights to 0.
  int heightmapResolution() const { return heightmapResolution_; }
  void setHeightmapResolution(int samples);
  const Vector3& size() const { return size_; }
  void setSize(const Vector3& s);

  /// Normalised height of a sample (clamped to the grid).
  float GetHeight01(int x, int z) const;
  /// Height of a sample in world units above the terrain's position.
  float GetHeight(int x, int z) const { return GetHeight01(x, z) * size_.y; }
  void SetHeight01(int x, int z, float h);
  /// All samples, [z][x] flattened (resolution² values, each 0..1).
  const std::vector<float>& heights() const { return heights_; }
  /// False (and nothing changes) when the count is not resolution².
  bool SetHeights(std::vector<float> normalised);
  /// Height (world units above the terrain) at normalised coordinates u = x / size.x, v = z / size.z,
  /// on the same triangles the collider uses.
  float GetInterpolatedHeight(float u, float v) const;

  /// Cells per side of the weight grid, and texture layers per cell. Changing either resets the weights
  /// (layer 0 full everywhere).
  int alphamapResolution() const { return alphamapResolution_; }
  int alphamapWidth() const { return alphamapResolution_; }
  int alphamapHeight() const { return alphamapResolution_; }
  int alphamapLayers() const { return alphamapLayers_; }
  void SetAlphamapLayout(int resolution, int layers);
  /// Weight of a layer in a cell; 0 outside the grid.
  float GetAlphamap(int x, int z, int layer) const;
  void SetAlphamap(int x, int z, int layer, float weight);
  /// All weights, [x][z][layer] flattened.
  const std::vector<float>& alphamaps() const { return alphamaps_; }
  bool SetAlphamaps(std::vector<float> weights);

  /// Bumped on every change of the heights or the grid (colliders rebuild from it).
  uint64_t version() const { return version_; }

 private:
  int heightmapResolution_ = 33;
  Vector3 size_{100.f, 10.f, 100.f};
  std::vector<float> heights_;
  int alphamapResolution_ = 16;
  int alphamapLayers_ = 1;
  std::vector<float> alphamaps_;
  uint64_t version_ = 1;
};

}  // namespace engine
