#pragma once
// NAME.layout.json: where the parts of a generated car go (pivots, hinges, masses, wheel centres,
// anchors, lamps, bounds). The format is documented in docs/ARCHITECTURE.md ("Car meshes").

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "carmesh/CarModel.h"

namespace carmesh {

class LayoutFile {
 public:
  /// `meshPath` is the asset name of the .glb ("meshes/cars/NAME.glb").
  static nlohmann::ordered_json ToJson(const CarModel& model, const std::string& meshPath);
  static void Write(const CarModel& model, const std::string& meshPath, const std::filesystem::path& file);
};

}  // namespace carmesh
