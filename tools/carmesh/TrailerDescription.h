#pragma once
// A trailer's parametric description, read from tools/carmesh/trailers/NAME.json ("kind": "trailer").
//
// Trailer space: x right, y up, z forward (towards the car), origin on the ground under the middle of
// the body's length. Lengths are metres, colours "#rrggbb" (sRGB) in the file and linear RGBA here.
// docs/ARCHITECTURE.md ("Bike and trailer meshes") lists every field.

#include <filesystem>
#include <string>

#include <glm/vec4.hpp>

namespace carmesh {

enum class TrailerStyle {
  Box,      ///< a closed box on a chassis, a rear door, mudguards over wheels outside the box
  Flatbed,  ///< an open deck with a headboard, drop sides and a strapped crate
};

struct TrailerDescription {
  std::string name;
  std::filesystem::path file;
  TrailerStyle style = TrailerStyle::Box;

  float mass = 450;           ///< kg, empty
  float length = 2.4f;        ///< box or deck
  float width = 1.5f;         ///< box or deck
  float height = 1.9f;        ///< top of the box (or of the headboard) above the ground
  float deckHeight = 0.55f;   ///< floor above the ground
  float drawbar = 1.2f;       ///< front of the body to the coupler
  float hitchHeight = 0.45f;  ///< coupler above the ground (the cars' tow balls sit at 0.45 m)
  int axles = 1;              ///< 1 or 2
  float axleOffset = -0.15f;  ///< axle (or the middle of a tandem) from the body's middle, negative behind
  struct Wheels {
    float radius = 0.28f, width = 0.165f;
    float rimRadius = 0.62f;  ///< share of the radius
    int spokes = 4;
  } wheels;

  struct Colors {
    glm::vec4 paint{0.8f, 0.8f, 0.8f, 1}, frame{0.05f, 0.05f, 0.05f, 1}, trim{0.02f, 0.02f, 0.02f, 1};
    glm::vec4 chrome{0.7f, 0.7f, 0.72f, 1}, deck{0.35f, 0.22f, 0.1f, 1}, cargo{0.45f, 0.32f, 0.18f, 1};
    glm::vec4 tyre{0.015f, 0.015f, 0.015f, 1}, rim{0.6f, 0.6f, 0.62f, 1};
    glm::vec4 lampHead{0.9f, 0.9f, 0.9f, 1}, lampBrake{0.6f, 0.01f, 0.01f, 1}, lampReverse{0.95f, 0.95f, 0.95f, 1};
    glm::vec4 lampIndicator{1.f, 0.35f, 0.f, 1};
  } colors;

  static TrailerDescription Load(const std::filesystem::path& file);
  static TrailerDescription Parse(const std::string& text, const std::filesystem::path& file);
};

}  // namespace carmesh
