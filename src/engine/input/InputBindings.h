#pragma once
// Named axes and buttons, read from assets/input.json. Gameplay code asks for "Horizontal" or
// "HandBrake"; this table says which keys, mouse buttons and gamepad controls feed them.
//
// File format (every list may be left out; key and control names are matched without regard to case,
// axis and button names exactly):
//
//   { "axes": [
//       { "name": "Vertical",
//         "positive": { "keys": ["UpArrow", "W"], "gamepadAxes": ["RightTrigger"] },
//         "negative": { "keys": ["DownArrow", "S"], "gamepadAxes": ["LeftTrigger"] },
//         "sensitivity": 3, "gravity": 3, "dead": 0.2, "snap": true, "invert": false } ],
//     "buttons": [
//       { "name": "HandBrake", "keys": ["Space"], "mouseButtons": [1], "gamepadButtons": ["A"],
//         "gamepadAxes": [], "pressPoint": 0.5 } ] }
//
// Sources: "keys" are KeyCode names (KeyCode.h), "mouseButtons" indices 0 (left), 1 (right), 2 (middle),
// 3, 4; "gamepadButtons" and "gamepadAxes" are the names in Gamepad.h. A source on the negative side
// pushes the axis toward -1: a key or button gives -1, a gamepad axis its value negated (so a stick
// listed as negative is inverted, and a trigger listed as negative gives 0..-1).
//
// Tuning (defaults for axes / buttons):
//   sensitivity  units per second at which keys and buttons move the value toward their target (3 / 1000)
//   gravity      units per second at which the value falls back to 0 when none is held (3 / 1000)
//   dead         gamepad-axis dead zone: |v| <= dead reads 0, the rest is rescaled to 0..1 (0.2)
//   snap         pressing the opposite direction jumps to 0 first instead of ramping through (false)
//   invert       flips the sign of the result (false)
//   pressPoint   a gamepad axis counts as a held button from this value on (0.5)
// Gamepad axes are read directly (dead zone only, no ramp). When digital and analog sources both
// give a value the larger magnitude wins.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

namespace engine {

/// One side (positive or negative) of an axis, or the sources of a button.
struct InputSources {
  std::vector<KeyCode> keys;  ///< keyboard keys and mouse buttons (Mouse0..Mouse4)
  std::vector<GamepadButton> gamepadButtons;
  std::vector<GamepadAxis> gamepadAxes;
};

struct InputAxisDefinition {
  std::string name;
  bool isButton = false;  ///< declared under "buttons" (a button is an axis with a positive side only)
  InputSources positive;
  InputSources negative;
  float sensitivity = 3.f;  ///< 1/s, > 0
  float gravity = 3.f;      ///< 1/s, >= 0 (0: the value stays where it was released)
  float dead = 0.2f;        ///< [0, 1)
  bool snap = false;
  bool invert = false;
  float pressPoint = 0.5f;  ///< (0, 1]
};

class InputBindings {
 public:
  /// Reads the bindings from parsed JSON. On failure returns false with `error` naming the file and the
  /// entry ("input.json: axis \"Vertical\": positive.keys: unknown key \"UpArow\" ..."); `out` is
  /// left unchanged.
  static bool Parse(const nlohmann::json& file, const std::string& fileName, InputBindings& out, std::string& error);
  /// Reads and parses a file (the file name in messages is the path as given).
  static bool LoadFile(const std::string& path, InputBindings& out, std::string& error);

  /// Index of the entry of that name (exact case), or -1.
  int IndexOf(std::string_view name) const;
  const std::vector<InputAxisDefinition>& entries() const { return entries_; }
  void Add(InputAxisDefinition definition);

 private:
  /// Looks names up by string_view without making a string (names are read several times a frame).
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<InputAxisDefinition> entries_;
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> index_;
};

}  // namespace engine
