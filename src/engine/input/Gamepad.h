#pragma once
// Buttons and axes of a gamepad in the usual twin-stick layout. A, B, X, Y are the face buttons by
// position (A at the bottom, B right, X left, Y top), whatever the pad prints on them.
//
// Axis values: sticks -1..1 with x right and y up (pushing a stick forward gives +y), triggers 0..1.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class GamepadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  Count  ///< number of buttons; not a button
};

enum class GamepadAxis : uint8_t {
  LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger,
  Count  ///< number of axes; not an axis
};

inline constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);
inline constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

/// Names as written in input.json ("A", "DPadUp", "LeftShoulder"; "LeftX", "RightTrigger").
std::string_view GamepadButtonName(GamepadButton button);
std::string_view GamepadAxisName(GamepadAxis axis);
/// Lookups without regard to case; nullopt for an unknown name.
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

}  // namespace engine
