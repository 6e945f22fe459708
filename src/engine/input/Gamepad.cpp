/*
 * Translates gamepad buttons and axes to their names and back. Both directions use the same two
 * tables, indexed by enumerator value, so a new enumerator needs its name at the same position.
 */
#include "engine/input/Gamepad.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
constexpr std::array<std::string_view, kGamepadButtonCount> kButtonNames = {
    "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
    "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};
constexpr std::array<std::string_view, kGamepadAxisCount> kAxisNames = {
    "LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
// An array with too few names is padded with empty ones, so checking the last element catches a
// missing name at compile time.
static_assert(kButtonNames.back() == "DPadRight" && kAxisNames.back() == "RightTrigger");

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

template <class E, size_t N>
std::optional<E> Find(const std::array<std::string_view, N>& names, std::string_view name) {
  // The position of the match is the enumerator's value: "dpadup" matches index 11, which is
  // DPadUp.
  for (size_t i = 0; i < N; ++i)
    if (EqualsNoCase(names[i], name)) return static_cast<E>(i);
  return std::nullopt;
}
}  // namespace

std::string_view GamepadButtonName(GamepadButton b) {
  auto i = static_cast<size_t>(b);
  // Count, or a value cast from a number past the table, yields "?" instead of reading beyond the
  // end.
  return i < kButtonNames.size() ? kButtonNames[i] : std::string_view("?");
}
std::string_view GamepadAxisName(GamepadAxis a) {
  auto i = static_cast<size_t>(a);
  return i < kAxisNames.size() ? kAxisNames[i] : std::string_view("?");
}
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
  return Find<GamepadButton>(kButtonNames, name);
}
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) { return Find<GamepadAxis>(kAxisNames, name); }

}  // namespace engine
