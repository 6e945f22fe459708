/*
 * Converts between KeyCode values and their text names through one table indexed by the enum
 * value. Going from key to name is a direct lookup, while going from name to key scans the same
 * table without regard to case. Compile-time checks pin the table to the enum.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>

namespace engine {

namespace {
// Indexed by KeyCode; the order must follow the enum.
constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6",
    "Alpha7", "Alpha8", "Alpha9", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Escape", "Space", "Return", "Tab", "Backspace",
    "Delete", "Insert", "Home", "End", "PageUp", "PageDown", "CapsLock", "LeftShift", "RightShift",
    "LeftControl", "RightControl", "LeftAlt", "RightAlt", "Minus", "Equals", "LeftBracket", "RightBracket",
    "Backslash", "Semicolon", "Quote", "BackQuote", "Comma", "Period", "Slash", "Keypad0", "Keypad1",
    "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9", "KeypadPlus",
    "KeypadMinus", "KeypadMultiply", "KeypadDivide", "KeypadPeriod", "KeypadEnter", "Mouse0", "Mouse1",
    "Mouse2", "Mouse3", "Mouse4",
};
// A std::array fills missing entries with empty views, so a name left out shows up here as a wrong
// last element.
static_assert(kNames.back() == "Mouse4" && kNames[static_cast<size_t>(KeyCode::UpArrow)] == "UpArrow" &&
                  kNames[static_cast<size_t>(KeyCode::Keypad0)] == "Keypad0",
              "the name table must follow the KeyCode enum");

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the casts.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  auto i = static_cast<size_t>(key);
  // Count and anything above it read as "None".
  return i < kNames.size() ? kNames[i] : std::string_view("None");
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  // Starts at 1 so that "None" is reported as no key.
  for (size_t i = 1; i < kNames.size(); ++i)
    if (EqualsNoCase(kNames[i], name)) return static_cast<KeyCode>(i);
  return std::nullopt;
}

}  // namespace engine
