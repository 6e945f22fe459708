/*
 * Holds the screen's size, fullscreen flag and sleep setting in atomics. Window reports size and
 * fullscreen here; a sleep change goes the other way, to the open window.
 */
#include "engine/platform/Screen.h"

#include <atomic>

#include "engine/platform/Window.h"

namespace engine {

namespace {
std::atomic<int> g_width{1280}, g_height{720}, g_sleep{SleepTimeout::SystemSetting};
std::atomic<bool> g_fullscreen{false};
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
bool Screen::fullScreen() { return g_fullscreen; }
float Screen::dpi() { return 96.f; }
int Screen::sleepTimeout() { return g_sleep; }

void Screen::setSleepTimeout(int value) {
  g_sleep = value;
  if (Window* w = Window::Current()) w->SetKeepAwake(value == SleepTimeout::NeverSleep);
}

void Screen::SetSize(int w, int h) {
  // Each dimension is checked alone: SetSize(0, 600) changes just the height.
  if (w > 0) g_width = w;
  if (h > 0) g_height = h;
}
void Screen::SetFullScreenFlag(bool f) { g_fullscreen = f; }

}  // namespace engine
