// Platform services: links go to the opener as one argument and only for http(s); quitting runs the
// quit calls once; the screen's keep-awake setting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "support/Fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Adds nothing to the base fixture but a suite name of its own; the quit test needs the `runtime`
// that the base provides.
class ApplicationTest : public crumple_test::RuntimeTest {};

TEST(OpenURL, OnlyHttpAndHttpsLinksWithAHostAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://example.com/store?id=1", true}, {"HTTP://example.com", true}, {"http://a", true},
      {"file:///etc/passwd", false},            {"javascript:alert(1)", false}, {"ftp://example.com", false},
      {"https://", false},                      {"https:///path", false},       {"-https://example.com", false},
      {"https://example.com/a b", false},       {"https://example.com/\n--x", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Application::IsOpenableURL(c.url), c.ok) << c.url;
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
}

TEST(OpenURL, TheLinkReachesTheOpenerAsOneUntouchedArgument) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // directory.
  fs::path dir = fs::temp_directory_path() / ("crumple-opener-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path out = dir / "args.txt";
  fs::path script = dir / "opener.sh";
  // The script writes its argument count and first argument to a .tmp file, then renames it, so
  // args.txt never exists half written while the loop below polls for it.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp' && mv '" << out.string()
                        << ".tmp' '" << out.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  Application::SetURLOpener(script.string());
  // Shell syntax in a link must stay text: no shell ever parses it.
  const std::string link = "https://example.com/p?a=1&b=$(touch%20x);echo|cat'\"`id`";
  ASSERT_TRUE(Application::OpenURL(link));
  // Polls for up to 500 × 10 ms = 5 s, because OpenURL may return before the script has finished.
  // If the file never appears, `count` stays empty and the comparison with "1" fails.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The opener is process-wide, so it is put back before the checks.
  Application::SetURLOpener("xdg-open");
  std::ifstream in(out);
  std::string count, arg;
  std::getline(in, count);
  std::getline(in, arg);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(arg, link);
  EXPECT_FALSE(fs::exists(dir / "x"));
  fs::remove_all(dir);
}

class QuitProbe : public Component {
 public:
  int quits = 0;
  void OnApplicationQuit() override { ++quits; }
};

TEST_F(ApplicationTest, QuitRunsQuitCallsOnceAndEndsTheLoop) {
  auto* probe = GameObject::Create("Probe")->AddComponent<QuitProbe>();
  int callbacks = 0;
  Application::AddQuitCallback([&] { ++callbacks; });
  EXPECT_FALSE(Application::isQuitting());
  Application::Quit();
  // The second call must add nothing: both counters below stay at 1.
  Application::Quit();
  EXPECT_EQ(probe->quits, 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(runtime->quitRequested());
  EXPECT_TRUE(Application::isQuitting());
}

TEST(ScreenAndPlatform, SettingsReadBackAsSet) {
  Screen::setSleepTimeout(SleepTimeout::NeverSleep);
  EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
  // Moves the static setting off NeverSleep so that it does not carry over into later tests.
  Screen::setSleepTimeout(SleepTimeout::SystemSetting);
  Application::setTargetFrameRate(30);
  EXPECT_EQ(Application::targetFrameRate(), 30);
  Application::setTargetFrameRate(0);
  EXPECT_EQ(Application::targetFrameRate(), -1) << "0 or less means no cap";
  Application::SetMobilePlatform(true);
  EXPECT_TRUE(Application::isMobilePlatform());
  Application::SetMobilePlatform(false);
}

}  // namespace
