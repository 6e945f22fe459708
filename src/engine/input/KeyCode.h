#pragma once
// Keys of the keyboard and buttons of the mouse, named after their place on a US keyboard. Keys are
// physical positions, not the characters they type: WASD stays where it is on any layout.
// Mouse0..Mouse4 are the mouse buttons (left, right, middle, back, forward), so that a key binding can
// name them too.

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

enum class KeyCode : uint16_t {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Escape, Space, Return, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown, CapsLock,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma, Period, Slash,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPlus, KeypadMinus, KeypadMultiply, KeypadDivide, KeypadPeriod, KeypadEnter,
  Mouse0, Mouse1, Mouse2, Mouse3, Mouse4,
  Count  ///< number of codes; not a key
};

/// Number of mouse buttons tracked (Mouse0..Mouse4).
inline constexpr int kMouseButtonCount = 5;

/// The key's name as written in input.json ("LeftArrow", "KeypadPlus", "Alpha1", "Mouse0").
std::string_view KeyCodeName(KeyCode key);
/// The key of that name, compared without regard to case; nullopt for an unknown name or "None".
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace engine
