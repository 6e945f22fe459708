// One hidden offscreen GL window per benchmark process, opened on first use.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/platform/Window.h"

namespace bench {

// Null (with the reason printed once, prefixed by `who`) when no offscreen context can be made.
inline engine::Window* SharedWindow(const char* who) {
  static std::unique_ptr<engine::Window> w = [who] {
    engine::WindowOptions o;
    o.headless = true;
    o.vsync = false;
    std::string error;
    auto win = engine::Window::Open(o, error);
    if (!win) std::fprintf(stderr, "%s: %s\n", who, error.c_str());
    return win;
  }();
  return w.get();
}

}  // namespace bench
