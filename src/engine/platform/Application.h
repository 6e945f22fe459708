#pragma once
// The running application as gameplay sees it: platform kind, frame-rate cap, opening links and
// quitting.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Application {
 public:
  /// True when started with --mobile (the touch controls show, menus use their mobile layout).
  static bool isMobilePlatform();
  static void SetMobilePlatform(bool mobile);
  /// True when rendering offscreen without a window.
  static bool isHeadless();
  static void SetHeadless(bool headless);

  /// Frames per second the loop is held to; −1 (default): no cap beyond vsync. Windowed runs only;
  /// headless runs always step a fixed 1/60 s as fast as they can.
  static int targetFrameRate();
  static void setTargetFrameRate(int fps);

  /// Opens an http or https link in the desktop's browser. The link goes to the opener program
  /// (xdg-open) as one argument, without a shell; anything else (other schemes, no host, spaces or
  /// control characters) is refused with a warning. Returns whether the opener was started.
  static bool OpenURL(std::string_view url);
  /// True for links OpenURL accepts.
  static bool IsOpenableURL(std::string_view url);
  /// The opener program (default "xdg-open"; tests and other desktops may change it).
  static void SetURLOpener(std::string program);

  /// Folder for what the game keeps between runs besides the store (caches): the user data folder
  /// (--data-dir). Empty until the app sets it; code that caches must then keep nothing on disk.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);

  /// Quits the game: OnApplicationQuit on every live component and then the quit callbacks run now
  /// (once, however often this is called); the loop ends after the current frame.
  static void Quit();
  /// Runs when the game quits (after OnApplicationQuit).
  static void AddQuitCallback(std::function<void()> fn);
  static bool isQuitting();
};

}  // namespace engine
