#pragma once
// A bike's parametric description, read from tools/carmesh/bikes/NAME.json ("kind": "bike").
//
// Bike space: x right, y up, z forward, origin on the ground half-way between the axles. Lengths are
// metres, angles degrees, colours "#rrggbb" (sRGB) in the file and linear RGBA here. The rider is part
// of the bike: `mass` counts both. docs/ARCHITECTURE.md ("Bike and trailer meshes") lists every field.

#include <filesystem>
#include <string>

#include <glm/vec4.hpp>

namespace carmesh {

enum class BikeStyle {
  Sport,    ///< twin-spar frame, inline four, half fairing with a screen, clip-on bars, rider tucked in
  Cruiser,  ///< tube frame, big V-twin, wide bars, round headlamp, deep fenders and saddlebags, rider upright
};

struct BikeDescription {
  std::string name;
  std::filesystem::path file;
  BikeStyle style = BikeStyle::Sport;

  float mass = 250;          ///< kg, bike and rider
  float weightFront = 0.5f;  ///< share of the weight on the front wheel
  float wheelbase = 1.42f;
  float rake = 24;           ///< steering axis from the vertical
  struct Wheels {
    float radius = 0.31f;
    float frontWidth = 0.12f, rearWidth = 0.18f;
    float rimRadius = 0.7f;  ///< share of the radius
    int spokes = 5;          ///< cast spokes (Sport) or pairs of wire spokes ×8 (Cruiser)
  } wheels;
  float seatHeight = 0.82f;  ///< top of the seat under the rider
  struct Tank {
    float length = 0.48f, height = 1.02f, width = 0.36f;  ///< height: top of the tank above the ground
  } tank;
  struct Handlebar {
    float width = 0.66f;   ///< grip end to grip end
    float height = 0.96f;  ///< grips above the ground
    float reach = 0.f;     ///< grips ahead (+) or behind (−) the top of the steering axis
  } handlebar;
  struct SwingArm {
    float length = 0.58f;       ///< pivot to rear axle
    float pivotHeight = 0.42f;  ///< pivot above the ground
  } swingArm;
  struct Engine {
    float width = 0.42f, height = 0.42f, length = 0.44f;  ///< crankcase and block envelope
  } engine;

  struct Colors {
    glm::vec4 paint{0.6f, 0.05f, 0.05f, 1}, frame{0.25f, 0.25f, 0.27f, 1}, trim{0.02f, 0.02f, 0.02f, 1};
    glm::vec4 chrome{0.7f, 0.7f, 0.72f, 1}, engine{0.12f, 0.12f, 0.13f, 1}, seat{0.02f, 0.02f, 0.02f, 1};
    glm::vec4 tyre{0.015f, 0.015f, 0.015f, 1}, rim{0.05f, 0.05f, 0.05f, 1}, glass{0.1f, 0.12f, 0.15f, 0.45f};
    glm::vec4 lampHead{0.9f, 0.92f, 0.95f, 1}, lampBrake{0.6f, 0.01f, 0.01f, 1}, lampIndicator{1.f, 0.35f, 0.f, 1};
    glm::vec4 rider{0.05f, 0.05f, 0.06f, 1}, helmet{0.9f, 0.9f, 0.9f, 1}, visor{0.02f, 0.02f, 0.03f, 1};
  } colors;

  static BikeDescription Load(const std::filesystem::path& file);
  /// `file` is used in messages and for the default name.
  static BikeDescription Parse(const std::string& text, const std::filesystem::path& file);
};

}  // namespace carmesh
