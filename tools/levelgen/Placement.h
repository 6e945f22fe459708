#pragma once
// Props that move (cones, barrels, bins, crates, fences on feet, barriers) and parked cars, placed
// one by one, along a line or in a stack. Districts and levels read the same entries:
//
//   {"prefab": "props/Cone", "at": [x, z], "yaw": 0}
//   {"prefab": "props/Cone", "from": [x, z], "to": [x, z], "count": 6}          (evenly, ends included)
//   {"prefab": "props/Crate", "at": [x, z], "yaw": 0, "stack": [4, 3, 1]}       (across, high, deep)
//   {"parked": "hatchback", "paint": "silver", "at": [x, z], "yaw": 90}         (or "random" for either)
//
// Each becomes a template instance; its height comes from the ground under it.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "Desc.h"

namespace levelgen {

/// The cars that can stand parked and the paints they come in (generated templates parked/CAR_PAINT).
const std::vector<std::string>& ParkedCarNames();
const std::vector<std::string>& ParkedPaintNames();

struct PlacedProp {
  std::string prefab;    ///< template path ("props/Cone", "parked/hatchback_silver")
  glm::vec3 position{0.f};
  float yaw = 0.f;
  std::string name;
};

class Placement {
 public:
  /// `groundAt` gives the surface height at a point; `seed` draws the random cars and paints.
  Placement(std::function<float(glm::vec2)> groundAt, uint32_t seed);
  /// Reads one entry (see above) and appends its props.
  void Read(Desc d, std::vector<PlacedProp>& out);
  /// The entry of one placed prop in a template's object list.
  static nlohmann::json ToJson(const PlacedProp& p);

 private:
  std::function<float(glm::vec2)> groundAt_;
  uint32_t seed_;
  int count_ = 0;
};

/// Height of a prop template's origin above the ground it stands on (the older centred props).
float PropLift(const std::string& prefab);
/// Extents of a prop (for stacks): across, high, deep in metres.
glm::vec3 PropSize(const std::string& prefab);

}  // namespace levelgen
