#pragma once
// The screen the game draws to: its size in pixels (the window's drawable size, or the offscreen
// target's when headless; 1280 × 720 before any is made) and whether the device may dim and sleep.

namespace engine {

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;     ///< keep the screen awake while the game runs
inline constexpr int SystemSetting = -2;  ///< the device's own setting
}  // namespace SleepTimeout

class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen();
  static float dpi();
  static int sleepTimeout();
  /// NeverSleep keeps the display awake (screen saver off); any other value hands it back to the system.
  static void setSleepTimeout(int value);

  /// Engine side: the window or offscreen target reports its size here.
  static void SetSize(int width, int height);
  static void SetFullScreenFlag(bool fullScreen);
};

}  // namespace engine
