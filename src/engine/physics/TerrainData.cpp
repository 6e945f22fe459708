/*
 * Stores the height and layer-weight grids as flat arrays and keeps their lengths in step with the
 * resolutions. Changes to heights or size raise the version that colliders compare; changes to
 * weights do not, as they leave the surface alone. The bulk setters take a whole array and reject
 * one of the wrong length.
 */
#include "engine/physics/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace engine {

TerrainData::TerrainData() {
  heights_.assign(static_cast<size_t>(heightmapResolution_ * heightmapResolution_), 0.f);
  SetAlphamapLayout(alphamapResolution_, alphamapLayers_);
}

void TerrainData::setHeightmapResolution(int samples) {
  samples = std::clamp(samples, 2, 4097);
  heightmapResolution_ = samples;
  heights_.assign(static_cast<size_t>(samples) * static_cast<size_t>(samples), 0.f);
  ++version_;
}

void TerrainData::setSize(const Vector3& s) {
  // The floor keeps size.x and size.z usable as divisors, as in Terrain::SampleHeight.
  size_ = glm::max(glm::abs(s), Vector3(1e-3f));
  ++version_;
}

float TerrainData::GetHeight01(int x, int z) const {
  int n = heightmapResolution_;
  x = std::clamp(x, 0, n - 1);
  z = std::clamp(z, 0, n - 1);
  return heights_[static_cast<size_t>(z * n + x)];
}

void TerrainData::SetHeight01(int x, int z, float h) {
  int n = heightmapResolution_;
  // Writes outside the grid are dropped, while reads in GetHeight01 clamp to the nearest edge
  // sample.
  if (x < 0 || z < 0 || x >= n || z >= n) return;
  heights_[static_cast<size_t>(z * n + x)] = std::clamp(h, 0.f, 1.f);
  ++version_;
}

bool TerrainData::SetHeights(std::vector<float> normalised) {
  if (normalised.size() != heights_.size()) return false;
  // NaN and infinities become 0 first, because clamp would let a NaN through.
  for (float& h : normalised) h = std::clamp(std::isfinite(h) ? h : 0.f, 0.f, 1.f);
  heights_ = std::move(normalised);
  ++version_;
  return true;
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
  int n = heightmapResolution_;
  float gx = std::clamp(u, 0.f, 1.f) * static_cast<float>(n - 1);
  float gz = std::clamp(v, 0.f, 1.f) * static_cast<float>(n - 1);
  // Stopping at n - 2 keeps a right and upper neighbour: with n = 33, u = 1 gives gx = 32, x0 = 31
  // and fx = 1, the far edge of the last cell.
  int x0 = std::min(static_cast<int>(gx), n - 2), z0 = std::min(static_cast<int>(gz), n - 2);
  float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
  float h00 = GetHeight01(x0, z0), h10 = GetHeight01(x0 + 1, z0);
  float h01 = GetHeight01(x0, z0 + 1), h11 = GetHeight01(x0 + 1, z0 + 1);
  // The collider splits each cell along the diagonal from (x, z + 1) to (x + 1, z).
  float h = fx + fz <= 1.f ? h00 + fx * (h10 - h00) + fz * (h01 - h00)
                           : h11 + (1.f - fx) * (h01 - h11) + (1.f - fz) * (h10 - h11);
  return h * size_.y;
}

void TerrainData::SetAlphamapLayout(int resolution, int layers) {
  alphamapResolution_ = std::clamp(resolution, 1, 4096);
  alphamapLayers_ = std::clamp(layers, 1, 255);
  size_t cells = static_cast<size_t>(alphamapResolution_) * static_cast<size_t>(alphamapResolution_);
  alphamaps_.assign(cells * static_cast<size_t>(alphamapLayers_), 0.f);
  // Layer 0 comes first in each cell, so stepping by the layer count fills just that layer and
  // each cell sums to 1.
  for (size_t c = 0; c < cells; ++c) alphamaps_[c * static_cast<size_t>(alphamapLayers_)] = 1.f;
}

float TerrainData::GetAlphamap(int x, int z, int layer) const {
  int n = alphamapResolution_;
  if (x < 0 || z < 0 || x >= n || z >= n || layer < 0 || layer >= alphamapLayers_) return 0.f;
  // x is the outer index here, unlike in the heights. With 16 cells per side and 3 layers, cell
  // (2, 5), layer 1 is at (2 * 16 + 5) * 3 + 1 = 112.
  return alphamaps_[(static_cast<size_t>(x) * static_cast<size_t>(n) + static_cast<size_t>(z)) *
                        static_cast<size_t>(alphamapLayers_) + static_cast<size_t>(layer)];
}

void TerrainData::SetAlphamap(int x, int z, int layer, float weight) {
  int n = alphamapResolution_;
  if (x < 0 || z < 0 || x >= n || z >= n || layer < 0 || layer >= alphamapLayers_) return;
  alphamaps_[(static_cast<size_t>(x) * static_cast<size_t>(n) + static_cast<size_t>(z)) *
                 static_cast<size_t>(alphamapLayers_) + static_cast<size_t>(layer)] = weight;
}

bool TerrainData::SetAlphamaps(std::vector<float> weights) {
  if (weights.size() != alphamaps_.size()) return false;
  alphamaps_ = std::move(weights);
  return true;
}

}  // namespace engine
