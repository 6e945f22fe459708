#pragma once
// Static access to the current runtime's input system (InputSystem.h has the details: when a frame's
// state is sampled, which player reads which device, the screen coordinates). Without an input system
// every query answers 0, false or empty. An axis or button name missing from input.json is logged once
// and reads 0 / false.

#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"

namespace engine {

class Input {
 public:
  // ---- named axes and buttons of input.json ----
  static float GetAxis(std::string_view axisName, int player = 0);
  static float GetAxisRaw(std::string_view axisName, int player = 0);
  /// Held now.
  static bool GetButton(std::string_view buttonName, int player = 0);
  /// Pressed since the last frame.
  static bool GetButtonDown(std::string_view buttonName, int player = 0);
  /// Released since the last frame.
  static bool GetButtonUp(std::string_view buttonName, int player = 0);

  // ---- keys (physical positions) and mouse ----
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  /// 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  /// Screen pixels, origin at the bottom-left.
  static Vector2 mousePosition();
  /// Wheel movement this frame (y positive away from the user).
  static Vector2 mouseScrollDelta();

  // ---- touches ----
  static int touchCount();
  static Touch GetTouch(int index);
  static std::vector<Touch> touches();
  /// The left mouse button acts as one finger (the app turns this on for --mobile).
  static bool simulateTouchWithMouse();
  static void setSimulateTouchWithMouse(bool on);

  // ---- gamepads ----
  /// Connected pads in connection order; a player's pad choice is an index into this list.
  static std::vector<std::string> GetGamepadNames();
  static int gamepadCount();
  static int GetPlayerGamepad(int player);
  static void SetPlayerGamepad(int player, int gamepadIndex);
  static bool GetGamepadButton(GamepadButton button, int player = 0);
  static bool GetGamepadButtonDown(GamepadButton button, int player = 0);
  static float GetGamepadAxis(GamepadAxis axis, int player = 0);
};

}  // namespace engine
