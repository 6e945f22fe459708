/*
 * Fills a TerrainData from a JSON recipe in two passes. The first mixes noise hills with the flat
 * rectangle and stores the heights; the second paints layer weights and reads slopes back from
 * those heights, so the order matters. Both passes share the same Flat weight. JSON exceptions
 * become an error text and a false return; an error in the layer rules comes after the new heights
 * are stored.
 */
#include "engine/physics/TerrainGenerator.h"

#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Eased step from 0 at edge0 to 1 at edge1. Equal edges give a hard step instead of a division by
// zero, which is what a rule with "soft" 0 gets.
float Smooth(float edge0, float edge1, float x) {
  if (edge1 == edge0) return x >= edge0 ? 1.f : 0.f;
  float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

/// Fractal noise in about [−1, 1].
float Fbm(float x, float z, float seed) {
  // Four octaves, each at half the amplitude and twice the frequency. Dividing by the summed
  // amplitudes, 1.875, keeps the range independent of the octave count.
  float sum = 0.f, amp = 1.f, freq = 1.f, norm = 0.f;
  for (int o = 0; o < 4; ++o) {
    // The seed picks the y slice of 3D noise that the x/z plane is read from.
    sum += amp * stb_perlin_noise3(x * freq, seed * 13.37f, z * freq, 0, 0, 0);
    norm += amp;
    amp *= 0.5f;
    freq *= 2.f;
  }
  return sum / norm;
}

struct Flat {
  bool on = false;
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0, height = 0, blend = 1;
  /// 1 inside the rectangle, falling to 0 over `blend` metres outside it.
  float Weight(float x, float z) const {
    // A recipe without "flat" gets weight 0 everywhere, so callers need no separate case.
    if (!on) return 0.f;
    // Distance to the rectangle along x, 0 within its span. For x from 40 to 80 and blend 8, a
    // point at x = 84 beside it is 4 m away and weighs 0.5.
    float dx = std::max({minX - x, 0.f, x - maxX});
    float dz = std::max({minZ - z, 0.f, z - maxZ});
    return 1.f - Smooth(0.f, blend, std::sqrt(dx * dx + dz * dz));
  }
};

}  // namespace

bool TerrainGenerator::Generate(TerrainData& data, const nlohmann::json& r, std::string& error) {
  try {
    if (!r.is_object()) {
      error = "\"generate\" is an object";
      return false;
    }
    const float seed = r.value("seed", 1.f);
    const float hillScale = r.value("hillScale", 0.03f);
    const float hillHeight = r.value("hillHeight", 0.5f);
    Flat flat;
    if (r.contains("flat")) {
      const auto& f = r["flat"];
      flat.on = true;
      // Both corners are required once "flat" is present: at() throws on a missing entry and the
      // catch below reports it.
      flat.minX = f.at("min").at(0).get<float>();
      flat.minZ = f.at("min").at(1).get<float>();
      flat.maxX = f.at("max").at(0).get<float>();
      flat.maxZ = f.at("max").at(1).get<float>();
      flat.height = f.value("height", 0.f);
      flat.blend = std::max(0.01f, f.value("blend", 5.f));
    }
    const Vector3 size = data.size();
    const int hr = data.heightmapResolution();
    std::vector<float> heights(static_cast<size_t>(hr) * static_cast<size_t>(hr));
    for (int x = 0; x < hr; ++x)
      for (int z = 0; z < hr; ++z) {
        float wx = size.x * static_cast<float>(x) / static_cast<float>(hr - 1);
        float wz = size.z * static_cast<float>(z) / static_cast<float>(hr - 1);
        // Noise is moved from -1..1 to 0..1 before scaling, so noise 0 with hillHeight 0.6 gives
        // 0.3.
        float h = std::clamp(0.5f + 0.5f * Fbm(wx * hillScale, wz * hillScale, seed), 0.f, 1.f) * hillHeight;
        float fw = flat.Weight(wx, wz);
        heights[static_cast<size_t>(z) * static_cast<size_t>(hr) + static_cast<size_t>(x)] = h * (1.f - fw) + flat.height * fw;
      }
    // TerrainData keeps the samples [z][x].
    if (!data.SetHeights(heights)) {
      error = "the generated heights do not fit the heightmap";
      return false;
    }

    const int ar = data.alphamapResolution();
    const int layers = data.alphamapLayers();
    const auto rules = r.value("layers", nlohmann::json::array());
    // Fewer rules than layers is accepted; the layers left over get weight 0.
    if (static_cast<int>(rules.size()) > layers) {
      error = "\"layers\" has more rules than the terrain has texture layers";
      return false;
    }
    std::vector<float> w(static_cast<size_t>(layers));
    for (int x = 0; x < ar; ++x)
      for (int z = 0; z < ar; ++z) {
        // Weights belong to cells, so they are evaluated at cell centres, whereas height samples
        // sit on the grid's corners.
        float wx = size.x * (static_cast<float>(x) + 0.5f) / static_cast<float>(ar);
        float wz = size.z * (static_cast<float>(z) + 0.5f) / static_cast<float>(ar);
        float u = wx / size.x, v = wz / size.z;
        // Slope in degrees from the interpolated height's gradient.
        float e = 1.f / static_cast<float>(hr - 1);
        float dhx = (data.GetInterpolatedHeight(std::min(1.f, u + e), v) - data.GetInterpolatedHeight(std::max(0.f, u - e), v)) /
                    (2.f * e * size.x);
        float dhz = (data.GetInterpolatedHeight(u, std::min(1.f, v + e)) - data.GetInterpolatedHeight(u, std::max(0.f, v - e))) /
                    (2.f * e * size.z);
        float slope = std::atan(std::sqrt(dhx * dhx + dhz * dhz)) * 57.29578f;
        std::fill(w.begin(), w.end(), 0.f);
        for (size_t i = 0; i < rules.size(); ++i) {
          const auto& rule = rules[i];
          float soft = rule.value("soft", 0.05f);
          // The conditions of one rule combine by maximum, so the strongest one decides.
          float k = 0.f;
          if (rule.contains("base")) k = rule["base"].get<float>();
          if (rule.contains("noiseScale")) {
            // The seed shift differs per rule, so rules with equal noiseScale do not paint the
            // same patches.
            float n = Fbm(wx * rule["noiseScale"].get<float>(), wz * rule["noiseScale"].get<float>(), seed + 17.f * static_cast<float>(i + 1));
            float above = rule.value("above", 0.f);
            k = std::max(k, Smooth(above - soft, above + soft, n));
          }
          if (rule.contains("slopeAbove")) {
            float a = rule["slopeAbove"].get<float>();
            k = std::max(k, Smooth(a - soft, a + soft, slope));
          }
          if (rule.contains("inFlat")) k = std::max(k, rule["inFlat"].get<float>() * flat.Weight(wx, wz));
          k = std::clamp(k, 0.f, 1.f);
          // The new layer covers the ones before it by k.
          for (size_t j = 0; j < i; ++j) w[j] *= 1.f - k;
          // The first rule is always full, so the sum stays 1. If the next two have k 0.25 and
          // 0.5, the weights go 1, then 0.75 and 0.25, then 0.375, 0.125 and 0.5.
          w[i] = i == 0 ? 1.f : k;
        }
        // The sum is 0 when the recipe has no rules; layer 0 then takes the whole cell.
        float sum = 0.f;
        for (float x2 : w) sum += x2;
        for (int l = 0; l < layers; ++l)
          data.SetAlphamap(x, z, l, sum > 0.f ? w[static_cast<size_t>(l)] / sum : (l == 0 ? 1.f : 0.f));
      }
    return true;
  } catch (const nlohmann::json::exception& e) {
    error = std::string("bad terrain recipe: ") + e.what();
    return false;
  }
}

}  // namespace engine
