#pragma once
// Procedural terrain data, so that a scene describes its terrain in a few numbers instead of a few
// thousand: rolling hills from Perlin noise (with an optional flat rectangle, e.g. a track), and
// texture-layer weights painted by rules. Deterministic for a given description.
//
//   "generate": {
//     "seed": 7, "hillScale": 0.03, "hillHeight": 0.6,                 // noise frequency per metre; 0..1 of size.y
//     "flat": { "min": [40, 10], "max": [80, 110], "height": 0.2, "blend": 8 },  // metres from the corner
//     "layers": [ { "base": 1 },                                       // layer 0 everywhere
//                 { "noiseScale": 0.08, "above": 0.15, "soft": 0.1 },  // layer 1 in noise patches
//                 { "slopeAbove": 14, "soft": 6 },                     // layer 2 on slopes (degrees)
//                 { "inFlat": 1 } ] }                                  // layer 3 on the flat rectangle
//   Each rule's weight (0..1) covers the layers before it; the weights of a cell sum to 1.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/physics/TerrainData.h"

namespace engine {

class TerrainGenerator {
 public:
  /// Fills the heights and the layer weights of `data` (whose resolution, size and layout are set).
  static bool Generate(TerrainData& data, const nlohmann::json& recipe, std::string& error);
};

}  // namespace engine
