/*
 * Turns a geometry key and a time of day into the path of a material file, through a fixed table
 * of day and night names.
 */
#include "Materials.h"

#include <map>
#include <stdexcept>
#include <utility>

namespace levelgen {

// The table is built once, on the first call. "Lamp" gives LampOff.json by day and LampOn.json by
// night.
std::string MaterialAsset(const std::string& key, bool night) {
  // key → (day file, night file); most are the same.
  static const std::map<std::string, std::pair<std::string, std::string>> table = {
      {"Matte", {"Matte", "Matte"}},         {"Metal", {"Metal", "Metal"}},
      {"Glass", {"Glass", "Glass"}},         {"WindowLit", {"Glass", "WindowLit"}},
      {"Lamp", {"LampOff", "LampOn"}},       {"Road", {"Road", "Road"}},
      {"Lot", {"Lot", "Lot"}},               {"Pavement", {"Pavement", "Pavement"}},
      {"Plaza", {"Plaza", "Plaza"}},         {"Grass", {"Grass", "Grass"}},
      {"Yard", {"Yard", "Yard"}},            {"Dirt", {"Dirt", "Dirt"}},
      {"Water", {"Water", "Water"}},         {"CanalBed", {"CanalBed", "CanalBed"}},
      {"Paint", {"Paint", "Paint"}},         {"PaintYellow", {"PaintYellow", "PaintYellow"}},
      {"FenceMesh", {"FenceMesh", "FenceMesh"}}, {"BayGoal", {"BayGoal", "BayGoal"}},
  };
  // A missing key throws instead of falling back, so a key newly used by the geometry needs a row
  // above first.
  auto it = table.find(key);
  if (it == table.end()) throw std::runtime_error("no material for the geometry key \"" + key + "\"");
  return "materials/district/" + (night ? it->second.second : it->second.first) + ".json";
}

}  // namespace levelgen
