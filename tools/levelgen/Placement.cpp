/*
 * Turns level description entries into placed props, and placed props into JSON. An entry names
 * either a parked car or a prefab path, then a layout: a line of evenly spaced props, a stacked
 * block, or a single spot. Each layout goes through one helper that sets the prop on the ground
 * height, lifts it, names it and appends it to the caller's list. A running count lasts across
 * entries and feeds both the names and the random draws, so entry order affects the result.
 */
#include "Placement.h"

#include <cmath>
#include <map>

#include "Pieces.h"

namespace levelgen {

const std::vector<std::string>& ParkedCarNames() {
  static const std::vector<std::string> cars = {"hatchback", "coupe", "pickup", "muscle"};
  return cars;
}

const std::vector<std::string>& ParkedPaintNames() {
  static const std::vector<std::string> paints = {"silver", "white", "black", "red", "blue", "green", "yellow"};
  return paints;
}

// Both lifts are half the heights listed in PropSize (0.72 / 2 = 0.36), so change the two tables
// together.
float PropLift(const std::string& prefab) {
  // Cone and Barrel are centred on their origin (they came first, with the Sandbox); newer props
  // stand on theirs.
  static const std::map<std::string, float> lift = {{"props/Cone", 0.36f}, {"props/Barrel", 0.44f}};
  auto it = lift.find(prefab);
  return it == lift.end() ? 0.f : it->second;
}

// Spacing for stacks. A prefab with no entry counts as a 1 × 1 × 1 block.
glm::vec3 PropSize(const std::string& prefab) {
  static const std::map<std::string, glm::vec3> size = {
      {"props/Cone", {0.44f, 0.72f, 0.44f}},   {"props/Barrel", {0.62f, 0.88f, 0.62f}}, {"props/Crate", {0.9f, 0.9f, 0.9f}},
      {"props/Bin", {0.6f, 1.05f, 0.72f}},     {"props/Barrier", {1.8f, 0.8f, 0.45f}},  {"props/FencePanel", {3.4f, 2.f, 0.6f}},
      {"props/Bollard", {0.24f, 1.f, 0.24f}},  {"props/Box", {0.6f, 0.6f, 0.6f}},
  };
  auto it = size.find(prefab);
  return it == size.end() ? glm::vec3(1.f) : it->second;
}

Placement::Placement(std::function<float(glm::vec2)> groundAt, uint32_t seed) : groundAt_(std::move(groundAt)), seed_(seed) {}

void Placement::Read(Desc d, std::vector<PlacedProp>& out) {
  std::string prefab;
  // Seeded from the number of props placed so far, so adding one to an earlier entry can change
  // the random cars after it.
  Rng rng(seed_ + static_cast<uint32_t>(count_) * 7919u);
  if (d.Has("parked")) {
    // Copies, so that "random" is accepted as input while Pick below still draws from real names
    // only.
    std::vector<std::string> cars = ParkedCarNames(), paints = ParkedPaintNames();
    cars.push_back("random");
    paints.push_back("random");
    std::string car = d.Choice("parked", cars), paint = d.Choice("paint", paints, std::string("random"));
    if (car == "random") car = rng.Pick(ParkedCarNames());
    if (paint == "random") paint = rng.Pick(ParkedPaintNames());
    prefab = "parked/" + car + "_" + paint;
  } else {
    prefab = d.String("prefab");
    // The empty test must come first, as front() needs a character.
    if (prefab.empty() || prefab.find("..") != std::string::npos || prefab.front() == '/')
      d.Fail("prefab", "a template path below prefabs/, such as \"props/Cone\"");
  }
  float yaw = d.Float("yaw", -720.f, 720.f, 0.f);
  float lift = PropLift(prefab);
  auto add = [&](glm::vec2 at, float y) {
    PlacedProp p;
    p.prefab = prefab;
    p.position = {at.x, groundAt_(at) + lift + y + 0.01f, at.y};
    p.yaw = yaw;
    p.name = prefab.substr(prefab.rfind('/') + 1) + " " + std::to_string(++count_);
    out.push_back(p);
  };
  if (d.Has("from")) {
    glm::vec2 a = d.Vec2("from", 5000.f), b = d.Vec2("to", 5000.f);
    int n = d.Int("count", 1, 500);
    // Both ends are included: 5 props over 8 m stand 2 m apart. A single prop skips the division
    // by n - 1 = 0.
    for (int i = 0; i < n; ++i) add(n == 1 ? a : a + (b - a) * (static_cast<float>(i) / static_cast<float>(n - 1)), 0.f);
  } else if (d.Has("stack")) {
    glm::vec2 at = d.Vec2("at", 5000.f);
    Desc::Json s = d.Raw("stack");
    if (!s.is_array() || s.size() != 3 || !s[0].is_number_integer() || !s[1].is_number_integer() || !s[2].is_number_integer())
      d.Fail("stack", "expected [across, high, deep] whole numbers, got " + s.dump());
    int nx = s[0].get<int>(), ny = s[1].get<int>(), nz = s[2].get<int>();
    if (nx < 1 || ny < 1 || nz < 1 || nx * ny * nz > 200) d.Fail("stack", "each count from 1, at most 200 props in all");
    // Small gaps keep neighbours from touching: crates sit 0.92 apart and rise 0.905 per layer.
    glm::vec3 size = PropSize(prefab) + glm::vec3(0.02f, 0.005f, 0.02f);
    Place p{{at.x, 0.f, at.y}, yaw};
    for (int y = 0; y < ny; ++y)
      for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
          // Centres the block on `at`: three crates across land at -0.92, 0 and 0.92.
          glm::vec3 local((static_cast<float>(x) - (static_cast<float>(nx) - 1.f) * 0.5f) * size.x, 0.f,
                          (static_cast<float>(z) - (static_cast<float>(nz) - 1.f) * 0.5f) * size.z);
          glm::vec3 w = p.Apply(local);
          add({w.x, w.z}, static_cast<float>(y) * size.y);
        }
  } else {
    add(d.Vec2("at", 5000.f), 0.f);
  }
  d.Done();
}

nlohmann::json Placement::ToJson(const PlacedProp& p) {
  // Rounds to three decimals, 1.23456 becoming 1.235.
  auto r = [](float v) { return std::round(v * 1000.f) / 1000.f; };
  return {{"prefab", p.prefab},
          {"name", p.name},
          {"position", {r(p.position.x), r(p.position.y), r(p.position.z)}},
          {"rotation", {0, r(p.yaw), 0}}};
}

}  // namespace levelgen
