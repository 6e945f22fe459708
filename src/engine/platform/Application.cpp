/*
 * Keeps process-wide application flags and hands links to an external opener program. The flags
 * are atomics and the opener name sits behind a mutex, while quitting is forwarded to the current
 * Runtime. OpenURL first passes the link through IsOpenableURL, then spawns the opener and leaves
 * a detached thread to wait for it.
 */
#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

extern char** environ;

namespace engine {

namespace {
std::atomic<bool> g_mobile{false}, g_headless{false};
std::atomic<int> g_targetFrameRate{-1};
std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool Application::isMobilePlatform() { return g_mobile; }
void Application::SetMobilePlatform(bool m) { g_mobile = m; }
bool Application::isHeadless() { return g_headless; }
void Application::SetHeadless(bool h) { g_headless = h; }
int Application::targetFrameRate() { return g_targetFrameRate; }
// Zero and negative rates all become -1, the one stored value for no cap.
void Application::setTargetFrameRate(int fps) { g_targetFrameRate = fps <= 0 ? -1 : fps; }

namespace {
std::string g_persistentDataPath;
}
const std::string& Application::persistentDataPath() { return g_persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) { g_persistentDataPath = std::move(path); }

bool Application::IsOpenableURL(std::string_view url) {
  size_t rest;
  if (StartsWithNoCase(url, "https://")) rest = 8;
  else if (StartsWithNoCase(url, "http://")) rest = 7;
  else return false;
  if (url.size() <= rest || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    // Refusing bytes up to 0x20 also refuses NUL, which would cut the link short once it is passed
    // as a C string.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

void Application::SetURLOpener(std::string program) {
  std::lock_guard lock(g_openerMutex);
  g_opener = std::move(program);
}

bool Application::OpenURL(std::string_view url) {
  if (!IsOpenableURL(url)) {
    Log::Warning("OpenURL: refused \"{}\": only http and https links with a host are opened", Log::Printable(url));
    return false;
  }
  std::string opener;
  {
    // Copied under the lock, so the mutex is not held while the process starts.
    std::lock_guard lock(g_openerMutex);
    opener = g_opener;
  }
  std::string link(url);
  // argv holds the link as one argument; no shell ever sees it.
  char* argv[] = {opener.data(), link.data(), nullptr};
  pid_t pid = 0;
  // Returns the error number itself, and looks up a bare opener name in PATH.
  int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Warning("OpenURL: could not start {}: error {}", opener, rc);
    return false;
  }
  // Reap the opener when it ends, without holding up the frame.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

void Application::Quit() {
  if (Runtime* rt = Runtime::TryCurrent()) rt->Quit();
}

void Application::AddQuitCallback(std::function<void()> fn) {
  if (Runtime* rt = Runtime::TryCurrent()) rt->quitCallbacks.push_back(std::move(fn));
}

bool Application::isQuitting() {
  Runtime* rt = Runtime::TryCurrent();
  return rt && rt->isQuitting();
}

}  // namespace engine
