#pragma once
// The game's window and its OpenGL context (3.3 core, or OpenGL ES 3.0 where that is all there is).
// Headless windows use SDL's offscreen video driver (an EGL context without any display); the game
// then renders into an offscreen target and reads it back. Events are pumped by the application
// (app/main.cpp), which owns the loop; this class only makes, sizes and presents the window.

#include <memory>
#include <string>

namespace engine {

struct WindowOptions {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool headless = false;
  std::string title = "Crumple";
};

class Window {
 public:
  /// Opens the window and makes its GL context current. Null with `error` on failure.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  /// The open window, or null.
  static Window* Current();
  /// True when a desktop display can be reached ($DISPLAY or $WAYLAND_DISPLAY set).
  static bool DisplayAvailable();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool headless() const { return options_.headless; }
  bool fullscreen() const { return options_.fullscreen; }
  /// Drawable size in pixels (the offscreen size when headless).
  int width() const { return width_; }
  int height() const { return height_; }
  /// "OpenGL 4.5 (Core Profile) Mesa ..." and the like, for the log.
  const std::string& glDescription() const { return glDescription_; }
  bool isGLES() const { return gles_; }

  /// Re-reads the drawable size after a resize event; true when it changed.
  bool RefreshSize();
  void SetVSync(bool on);
  void SetFullscreen(bool on);
  void SetKeepAwake(bool on);
  void SwapBuffers();
  /// SDL_Window* for engine back ends that need it (input, developer overlay). Never a public type.
  void* nativeWindow() const { return window_; }
  void* nativeContext() const { return context_; }

 private:
  Window() = default;
  WindowOptions options_;
  void* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool gles_ = false;
  std::string glDescription_;
};

}  // namespace engine
