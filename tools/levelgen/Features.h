#pragma once
// The static pieces a description can place by name ("features" of a district, "pieces" of a
// level): {"kind": "ramp", "at": [x, z], "yaw": 0, ...}; the kinds and their fields are listed in
// docs/LEVELS-FORMAT.md. And the small readers every description shares.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Desc.h"
#include "Ground.h"
#include "Pieces.h"

namespace levelgen {

constexpr float kLimit = 2000.f;  ///< no coordinate of a description lies further out (metres)

/// Where a feature's pieces go and what the ground under them is.
struct FeatureSink {
  std::function<Layered&(glm::vec2)> layerAt;  ///< the layers (a district's tile) holding a point
  std::function<float(glm::vec2)> groundAt;    ///< surface height at a point
  uint32_t seed = 1;
};

/// Reads one feature entry and builds it.
void ReadFeature(Desc f, const FeatureSink& sink);

/// "#rrggbb" (display colour), or `fallback` when the key is absent.
Rgba ColorOf(Desc& d, const std::string& key, const Rgba& fallback);
/// [[x0, z0], [x1, z1]] in either corner order, at least 1 m a side.
Rect ReadRect(Desc& d, const std::string& key);
/// "north" | "south" | "east" | "west" as a unit ground direction.
glm::vec2 FrontOf(Desc& d, const std::string& key);
/// Yaw that turns local +z onto the ground direction `dir`.
float YawOf(glm::vec2 dir);
/// [x, y, z] rounded to millimetres, for the written templates.
nlohmann::json JsonVec(const glm::vec3& v);

extern const std::vector<Rgba> kOfficeWalls, kHouseWalls, kRoofs, kContainers, kShedWalls, kBands;

}  // namespace levelgen
