/*
 * Creates one SDL window with an OpenGL context and keeps Screen informed of its size and
 * fullscreen state. Open starts the video system, tries two context kinds in turn, then sets
 * vsync, reads the size and registers the window as current. The caller owns the window;
 * destroying it clears that registration.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <fmt/format.h>

#include "engine/platform/Screen.h"

namespace engine {

namespace {
// Not owning: set at the end of a successful Open and cleared by the destructor.
Window* g_window = nullptr;

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

bool Window::DisplayAvailable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

Window* Window::Current() { return g_window; }

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  if (g_window) {
    error = "a window is already open";
    return nullptr;
  }
  // The hint is read when the video system starts, so it has to come before SDL_InitSubSystem.
  if (options.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = fmt::format("cannot start the video system: {}", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->options_ = options;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.headless) flags |= SDL_WINDOW_HIDDEN;
  else flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  if (options.fullscreen && !options.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // Desktop GL 3.3 core first, then OpenGL ES 3.0 (the shaders compile as either).
  struct Attempt {
    int profile, major, minor;
    bool gles;
  };
  const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
  std::string lastError;
  for (const Attempt& a : attempts) {
    // Clears what the previous attempt requested. The attributes must be set before
    // SDL_CreateWindow, which is why each attempt makes its own window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* sw = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags);
    if (!sw) {
      lastError = SDL_GetError();
      continue;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(sw);
    if (!ctx) {
      lastError = SDL_GetError();
      SDL_DestroyWindow(sw);
      continue;
    }
    SDL_GL_MakeCurrent(sw, ctx);
    SDL_GL_LoadLibrary(nullptr);  // one extra reference: the driver stays loaded after the window goes
    w->window_ = sw;
    w->context_ = ctx;
    // Needs the context made current above. The driver may answer the desktop request with an ES
    // context, so epoxy is asked what is really there.
    w->gles_ = a.gles || !epoxy_is_desktop_gl();
    break;
  }
  if (!w->window_) {
    error = fmt::format("cannot create an OpenGL 3.3 or OpenGL ES 3.0 context ({} video driver): {}",
                        SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no", lastError);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  w->glDescription_ = fmt::format("{} on {}", version ? version : "?", renderer ? renderer : "?");
  // Swap interval and drawable size both depend on the context and window made above.
  w->SetVSync(options.vsync && !options.headless);
  w->RefreshSize();
  Screen::SetFullScreenFlag(options.fullscreen && !options.headless);
  g_window = w.get();
  return w;
}

Window::~Window() {
  if (g_window == this) g_window = nullptr;
  // The context goes before the window it was created for.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_EnableScreenSaver();
  // The video subsystem and the GL library stay loaded (see Open): unloading the GL driver makes its
  // own leftovers look like leaks of an unknown module to the leak checker. The process ends next.
}

bool Window::RefreshSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
  // Falls back to the requested size when SDL reports no usable one, so width and height don't
  // drop to zero.
  if (w <= 0 || h <= 0) {
    w = options_.width;
    h = options_.height;
  }
  bool changed = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  Screen::SetSize(w, h);
  return changed;
}

void Window::SetVSync(bool on) {
  options_.vsync = on;
  // Interval -1 asks for late swaps to happen at once. Where that is refused the call returns
  // nonzero, and plain vsync with interval 1 is set below.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;  // adaptive where the driver has it
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetFullscreen(bool on) {
  if (options_.headless) return;
  options_.fullscreen = on;
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  Screen::SetFullScreenFlag(on);
  // Switching mode can change the drawable size, so it is read again without waiting for a resize
  // event.
  RefreshSize();
}

void Window::SetKeepAwake(bool on) {
  if (on) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

void Window::SwapBuffers() {
  // A headless window is hidden and has nothing to present.
  if (!options_.headless) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace engine
