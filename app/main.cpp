// crumple: the game. Opens a window (or renders offscreen when headless), loads a scene and runs the
// frame loop until the player quits or the run's limit (--frames, --seconds) is reached.
//
// One pass of the loop:
//   1. SDL events: quit, window size, F12 (screenshot); every event also goes to the input system.
//   2. runtime.Frame(delta): fixed steps, input, Update, LateUpdate, render (engine::Runtime::Frame).
//      The delta is the measured frame time in a window and a constant 1/60 s headless, so that
//      headless runs repeat exactly.
//   3. Present the frame to the window; save a requested screenshot.
//   4. Hold to Application::targetFrameRate (windowed only).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/audio/AudioSystem.h"
#include "control/RouteDriver.h"
#include "core/DriveReport.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Window.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Find.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/UISystem.h"
#include "game/GameTypes.h"
#include "game/levels/GameManager.h"
#include "game/levels/LevelManager.h"
#include "game/menus/MenuReport.h"
#include "game/menus/AdService.h"
#include "game/menus/Constants.h"
#include "game/promotion/PromotionSettings.h"

namespace {

// The time is taken in UTC and written from year down to second with zero padding, so that sorting
// the files by name sorts them by time whatever the machine's time zone.
std::string ScreenshotName() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "crumple-%Y%m%d-%H%M%S.png", &tm);
  return buf;
}

// The fourth conversion is there to catch trailing text: "1280x720" converts exactly three items,
// "1280x720p" converts four and "1280" one, so both of the latter are refused. The separator is
// read only after the count has matched. On failure w and h may already have been overwritten, so
// the caller must not go on with them.
bool ParseResolution(const std::string& text, int& w, int& h) {
  char x = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) return false;
  return w >= 16 && h >= 16 && w <= 16384 && h <= 16384;
}

}  // namespace

// Exit codes: 0 for a normal run or --help, 2 for bad arguments or data that cannot be loaded, 3
// when no window or renderer can be made, 4 when the report or the final screenshot cannot be
// written, 5 when the drive stopped with an error.
int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines in order with the log on stderr
  CLI::App app{"Crumple: a car-crash and driving game"};
  std::string scene;
  // Negative means "not given", here and for the seconds. The range checks on both options admit
  // positive values alone, so the sign is enough for the later tests.
  int frames = -1;
  float seconds = -1.f;
  std::string dataDir;
  uint64_t seed = 1;
  std::string assets = engine::Assets::DefaultRoot();
  std::string screenshot;
  std::string resolution = "1280x720";
  bool headless = false, mobile = false, fullscreen = false, noVsync = false, realtime = false;
  app.add_option("--scene", scene, "scene to start in (default: the first of the build list)");
  app.add_flag("--headless", headless, "render offscreen without a window (automatic when no display is found)");
  app.add_option("--frames", frames, "run this many frames, then quit")->check(CLI::Range(1, 1 << 30));
  app.add_option("--seconds", seconds, "run this many seconds of game time, then quit")->check(CLI::Range(0.001f, 1e7f));
  app.add_option("--screenshot", screenshot, "save the last frame as a PNG at this path when the run ends");
  std::string drive, report, quality;
  app.add_option("--quality", quality, "quality level (Low, Medium, High, Ultra)");
  app.add_option("--drive", drive, "replay this JSON timeline of inputs through the player's input reader");
  app.add_option("--report", report, "write JSON telemetry of the player's car (every fixed step) to this file");
  app.add_flag("--realtime", realtime, "headless: hold each 1/60 s frame to real time (runs that wait on the network)");
  std::string route;
  app.add_option("--route", route, "drive the player's car along this JSON route of points (a closed-loop test driver)");
  app.add_flag("--mobile", mobile, "behave as the mobile platform (touch controls, mobile menus)");
  app.add_option("--data-dir", dataDir, "folder of the saved game (default: $CRUMPLE_DATA_DIR or ~/.local/share/crumple)");
  app.add_option("--seed", seed, "seed of the game's random source");
  app.add_flag("--fullscreen", fullscreen, "fill the screen instead of opening a window");
  app.add_option("--resolution", resolution, "window or offscreen size as WIDTHxHEIGHT (default 1280x720)");
  app.add_flag("--no-vsync", noVsync, "do not wait for the display's refresh");
  app.add_option("--assets", assets, "folder of the game's data files");
  std::string audioCapture;
  std::string promoFeed;
  app.add_option("--promo-feed", promoFeed, "address (http or https) of the promotion feed, instead of the Promotion settings' one");
  app.add_option("--audio-capture", audioCapture, "write the game's sound mix to this WAV file (32-bit float stereo)");
  std::vector<std::string> prefs;
  app.add_option("--pref", prefs,
                 "store KEY=VALUE (a 32-bit integer) in the saved game before the scene starts, e.g. "
                 "--pref \"Selected Character=2\" (repeatable)");
  // 0 stands for "not given", which the range checks keep apart from a real choice by starting at
  // 1.
  int mode = 0, level = 0;
  app.add_option("--mode", mode, "open this mode's gameplay scene (Gameplay1, Gameplay2); with --level, at that level")
      ->check(CLI::Range(1, 1 << 20));
  app.add_option("--level", level, "the level to play, as the player counts (1 is the first; default 1)")
      ->check(CLI::Range(1, 1 << 20));
  std::string ads;
  app.add_option("--ads", ads,
                 "how ads end: complete (each runs its countdown and closes itself, videos count as watched), "
                 "skip (closed at once, videos not watched), none (no ad available); default: the player closes "
                 "them (skip when headless)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;  // --help is not an error
  }

  int width = 1280, height = 720;
  if (!ParseResolution(resolution, width, height)) {
    std::fprintf(stderr, "crumple: --resolution \"%s\" is not WIDTHxHEIGHT (16 to 16384 each)\n", resolution.c_str());
    return 2;
  }

  if (!ads.empty()) {
    game::AdOutcome outcome{};
    // Player is refused even when it parses: it is the mode that needs somebody to close the ads,
    // and the message offers just the other three.
    if (!game::AdService::ParseOutcome(ads, outcome) || outcome == game::AdOutcome::Player) {
      std::fprintf(stderr, "crumple: --ads \"%s\" is not one of complete, skip, none\n", ads.c_str());
      return 2;
    }
    game::AdService::Get().SetOutcome(outcome);
  }

  // The mode and level carry over to the gameplay scene as the level-selection screen would set them.
  if (mode > 0 || level > 0) {
    // With --level alone the current mode stays as it is, and the scene below is chosen from that.
    game::Constants::CurrentMode = mode > 0 ? mode : game::Constants::CurrentMode;
    // The option counts from 1 and CurrentLevel from 0: --level 3 stores 2, and --mode without
    // --level stores 0. The upper bound cannot be tested until the scene is loaded.
    game::Constants::CurrentLevel = (level > 0 ? level : 1) - 1;
    // A scene named with --scene wins over the one that belongs to the mode.
    if (scene.empty()) scene = game::Constants::GameSceneOf(game::Constants::CurrentMode);
  }

  game::RegisterGameTypes();
  std::string error;
  if (!engine::ProjectSettings::Get().Load(assets + "/project.json", error)) {
    std::fprintf(stderr, "crumple: %s\n", error.c_str());
    return 2;
  }
  // Seeded before the scene is loaded, so that random draws made during loading also follow from
  // --seed.
  engine::Random::InitState(seed);
  engine::PlayerPrefs::Open(engine::UserDataDir(dataDir));
  for (const std::string& p : prefs) {
    // The last '=' splits the pair, so a key may itself contain one: "a=b=3" stores 3 under "a=b".
    const size_t eq = p.rfind('=');
    long long value = 0;
    char* end = nullptr;
    if (eq != std::string::npos && eq + 1 < p.size()) value = std::strtoll(p.c_str() + eq + 1, &end, 10);
    // The end pointer stays null when there is no '=' or nothing after it, and points at leftover
    // text for a value such as "3x"; both are refused, as is an empty key. A number too large even
    // for 64 bits is clamped by strtoll to its own limit, which still lies outside the 32-bit
    // range and so fails here too.
    if (eq == std::string::npos || eq == 0 || !end || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
      std::fprintf(stderr, "crumple: --pref \"%s\" is not KEY=VALUE with a 32-bit integer value\n", p.c_str());
      return 2;
    }
    engine::PlayerPrefs::SetInt(p.substr(0, eq), static_cast<int>(value));
  }
  engine::Application::SetPersistentDataPath(engine::UserDataDir(dataDir));
  if (!promoFeed.empty() && !engine::Application::IsOpenableURL(promoFeed)) {
    std::fprintf(stderr, "crumple: --promo-feed \"%s\" is not an http or https address with a host\n", promoFeed.c_str());
    return 2;
  }
  game::PromotionSettings::urlOverride = promoFeed;

  if (!headless && !engine::Window::DisplayAvailable()) {
    headless = true;
    std::printf("crumple: no display found; running headless (offscreen rendering)\n");
  }
  // Without a window nobody can close the game, so a headless run needs an end of its own: 300
  // frames of 1/60 s, about 5 s. Runs with --drive or --route are left out because they finish by
  // themselves or at the ten-minute limit set further down.
  if (headless && frames < 0 && seconds < 0.f && drive.empty() && route.empty()) {
    frames = 300;
    std::printf("crumple: headless run of %d frames (set --frames or --seconds for another length)\n", frames);
  }
  engine::Application::SetHeadless(headless);
  engine::Application::SetMobilePlatform(mobile);

  engine::WindowOptions wo;
  wo.width = width;
  wo.height = height;
  wo.fullscreen = fullscreen;
  wo.vsync = !noVsync;
  wo.headless = headless;
  auto window = engine::Window::Open(wo, error);
  if (!window && !headless) {
    // A display that is set but cannot be reached counts as no display.
    std::printf("crumple: cannot open a window (%s); running headless (offscreen rendering)\n", error.c_str());
    // The headless choice has already been handed to the options and to Application, so all three
    // places must change together before the second attempt.
    headless = wo.headless = true;
    engine::Application::SetHeadless(true);
    // The default length has to be applied again here: the earlier test was passed over because
    // the run still counted as windowed.
    if (frames < 0 && seconds < 0.f && drive.empty() && route.empty()) frames = 300;
    window = engine::Window::Open(wo, error);
  }
  // Reached without a window in two ways: a run that was headless from the start failed at once,
  // or the offscreen fallback failed as well.
  if (!window) {
    std::fprintf(stderr, "crumple: %s\n", error.c_str());
    return 3;
  }
  engine::Log::Info("graphics: {}", window->glDescription());

  int code = 0;
  {
    // Declared after the window and therefore destroyed before it, on the early returns below too,
    // so that what the runtime owns is torn down while the window still exists.
    engine::Runtime runtime;
    runtime.time().fixedDeltaTime = engine::ProjectSettings::Get().fixedDeltaTime;
    runtime.time().maximumDeltaTime = engine::ProjectSettings::Get().maximumDeltaTime;
    runtime.waitForBackgroundLoads = headless;  // the loading screen takes the same frames on every machine
    engine::Assets::Install(runtime, assets);
    engine::RenderSystem& renderer = engine::RenderSystem::Install(runtime);
    // The size comes from the window and not from the options, since a fullscreen window need not
    // have the size that was asked for.
    if (!renderer.CreateDevice(window->width(), window->height(), error)) {
      std::fprintf(stderr, "crumple: the renderer cannot start: %s\n", error.c_str());
      return 3;
    }
    // Quality: as asked, else the engine's default (High). Headless runs draw only the frame they keep.
    if (!quality.empty()) {
      // Held in one variable so that the search and the subtraction below work on iterators of the
      // same container. The position found is the level number: in the order of the help text,
      // High would be 2. The match is exact, including case.
      auto names = engine::QualitySettings::names();
      auto it = std::find(names.begin(), names.end(), quality);
      if (it == names.end()) {
        std::fprintf(stderr, "crumple: --quality \"%s\" is not one of the quality levels\n", quality.c_str());
        return 2;
      }
      engine::QualitySettings::SetQualityLevel(static_cast<int>(it - names.begin()));
    }
    engine::InputSystem* input = engine::InputSystem::Install(runtime, assets + "/input.json", error);
    if (!input) {
      std::fprintf(stderr, "crumple: %s\n", error.c_str());
      return 2;
    }
    input->SetScreenSize(window->width(), window->height());
    input->SetSimulateTouchWithMouse(mobile);
    // A borrowed pointer: ownership of the loaded script is moved into Install. It stays null
    // without --drive, which the loop and the checks after it rely on.
    engine::InputScript* script = nullptr;
    if (!drive.empty()) {
      auto loaded = engine::InputScript::Load(drive, *input, error);
      if (!loaded) {
        std::fprintf(stderr, "crumple: %s\n", error.c_str());
        return 2;
      }
      script = &engine::InputScript::Install(runtime, std::move(loaded), *input);
      // A drive without an end event or a run length stops after ten minutes of game time.
      if (frames < 0 && seconds < 0.f) seconds = 600.f;
    }
    // Borrowed and possibly null in the same way as the script.
    kit::RouteDriver* routeDriver = nullptr;
    if (!route.empty()) {
      auto loaded = kit::RouteDriver::Load(route, *input, error);
      if (!loaded) {
        std::fprintf(stderr, "crumple: %s\n", error.c_str());
        return 2;
      }
      routeDriver = &kit::RouteDriver::Install(runtime, std::move(loaded), *input);
      // The same ten-minute limit as for a drive. When both options are given, the drive has
      // already set the seconds and this line changes nothing.
      if (frames < 0 && seconds < 0.f) seconds = 600.f;
    }
    kit::DriveReport* telemetry = report.empty() ? nullptr : &kit::DriveReport::Install(runtime, report);
    if (telemetry) game::MenuReport::Install(runtime);  // scenes entered, coins, purchases
    engine::ui::UISystem::Install(runtime);  // after input (it routes this frame's pointers) and the renderer
    engine::AudioSystem::Settings audioSettings;
    // Headless runs mix through the loopback device at game pace; with --audio-capture the mix is kept.
    if (headless || !audioCapture.empty()) audioSettings.device = engine::AudioSystem::Device::Loopback;
    audioSettings.captureFile = audioCapture;
    engine::AudioSystem::Install(runtime, audioSettings);
    runtime.AddSystem(std::make_unique<engine::HttpClient>());  // downloads finish in BeforeUpdate

    if (scene.empty()) {
      if (runtime.buildList().empty()) {
        std::fprintf(stderr, "crumple: the build list of scenes in %s/project.json is empty\n", assets.c_str());
        return 2;
      }
      // The name is stored back because the report and the closing line use it too.
      scene = runtime.buildList().front();
    }
    if (!runtime.LoadSceneNow(scene, &error)) return 2;  // the runtime has logged what is wrong, in one line
    if (mode > 0 || level > 0) {
      // The number of levels is known once the scene is there (its level manager's children).
      auto* levels = engine::FindObjectOfType<game::LevelManager>();
      if (!levels) {
        std::fprintf(stderr, "crumple: --mode/--level: the scene \"%s\" has no LevelManager (it is not a gameplay scene)\n",
                     scene.c_str());
        return 2;
      }
      // CurrentLevel counts from 0, hence the >=: with 10 levels, --level 10 is stored as 9 and
      // passes, while --level 11 is stored as 10 and is refused.
      if (game::Constants::CurrentLevel >= levels->LevelCount()) {
        std::fprintf(stderr, "crumple: --level %d: \"%s\" has %d levels (1 to %d)\n", game::Constants::CurrentLevel + 1,
                     scene.c_str(), levels->LevelCount(), levels->LevelCount());
        return 2;
      }
    }
    // Headless, only the kept frame is drawn (software rendering is slow); every frame is still culled,
    // so what the game sees of visibility is the same either way.
    if (headless) renderer.setDrawing(false);

    using Clock = std::chrono::steady_clock;
    // Set right before the loop so that the time spent loading does not count as part of the first
    // frame's delta.
    auto last = Clock::now();
    // Remembered from the event loop until the frame has been run, so the picture shows the frame
    // that follows the key press.
    bool screenshotKey = false;
    for (;;) {
      auto frameStart = Clock::now();
      SDL_Event ev;
      // The queue is emptied before the frame, so that the frame sees all input that has arrived
      // by then.
      while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
          // The break leaves only the switch. The loop itself ends at the quitRequested test
          // below, before another frame is run.
          case SDL_QUIT: engine::Application::Quit(); break;
          case SDL_WINDOWEVENT:
            // The renderer is resized only when RefreshSize returns true, and takes the size the
            // window holds after that call.
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window->RefreshSize())
              renderer.Resize(window->width(), window->height());
            break;
          case SDL_KEYDOWN:
            // A held key sends repeated key-down events; skipping those gives one screenshot per
            // press.
            if (ev.key.keysym.sym == SDLK_F12 && !ev.key.repeat) screenshotKey = true;
            break;
          default: break;
        }
        engine::SdlInput::FeedEvent(ev);
      }
      if (runtime.quitRequested()) break;

      float delta = 1.f / 60.f;
      if (!headless) {
        // Measured from one frame start to the next, so it includes the previous frame's
        // presenting and its wait for the target rate.
        delta = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
      }
      runtime.Frame(delta);
      if (!headless) {
        renderer.Present(window->width(), window->height());
        window->SwapBuffers();
      }
      if (screenshotKey) {
        screenshotKey = false;
        std::string path = engine::UserDataDir(dataDir) + "/screenshots/" + ScreenshotName();
        if (renderer.SaveScreenshot(path, error)) std::printf("crumple: screenshot saved to %s\n", path.c_str());
        else engine::Log::Error("screenshot: {}", error);
      }
      // Tested a second time because the game itself can ask to quit during the frame; the first
      // test covers requests that came with the events.
      if (runtime.quitRequested()) break;
      if (script && script->finished()) break;
      if (routeDriver && routeDriver->finished()) break;
      // The sign test comes first, so the "not given" value of -1 is never cast to a huge unsigned
      // number.
      if (frames > 0 && runtime.time().frameCount >= static_cast<uint64_t>(frames)) break;
      // The game time is a sum of many steps. The small margin keeps a sum that ends a rounding
      // error below the limit from costing one more frame.
      if (seconds > 0.f && runtime.time().time >= static_cast<double>(seconds) - 1e-6) break;
      int target = engine::Application::targetFrameRate();
      // The deadline counts from the frame's start, so the work done is part of it: at a target of
      // 50, a frame that took 5 ms waits about 15 ms more, and one that took over 20 ms does not
      // wait. A target of 0 or less means no cap.
      if (!headless && target > 0) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(1.0 / target));
      // This slows only the wall clock; the step given to the game is 1/60 s with or without it.
      if (headless && realtime) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(1.0 / 60.0));
    }
    // A stopped drive does not skip the report or the screenshot. If writing either of them fails,
    // its code 4 replaces the 5 set here.
    if (script && script->failed()) {
      std::fprintf(stderr, "crumple: the drive stopped: %s\n", script->error().c_str());
      code = 5;
    }
    if (telemetry) {
      // The state hash goes into the report together with the scene and the seed, and is taken
      // before the runtime is told to quit.
      if (telemetry->Write(runtime.StateHash(), scene, seed)) std::printf("crumple: report written to %s\n", report.c_str());
      else code = 4;
    }
    runtime.Quit();
    if (!screenshot.empty()) {
      if (headless) {
        // The kept frame at the quality asked for (or High): draw it once more, without stepping the game.
        renderer.setDrawing(true);
        renderer.Render();
      }
      // In a window this saves what the last pass of the loop rendered; headless, it saves the
      // frame drawn just above.
      if (renderer.SaveScreenshot(screenshot, error)) {
        std::printf("crumple: screenshot saved to %s\n", screenshot.c_str());
      } else {
        std::fprintf(stderr, "crumple: %s\n", error.c_str());
        code = 4;
      }
    }
    // A mode of 0 means there is no level run to report. Otherwise an empty result is a run cut
    // off before its end, "completed" carries the coins, and any other result is printed as a
    // failure with its reason.
    if (const game::LevelRun& run = game::GameManager::LastRun; run.mode != 0) {
      if (run.result.empty())
        std::printf("crumple: level %d of mode %d unfinished after %.1f s\n", run.level, run.mode, run.timeTaken);
      else if (run.result == "completed")
        std::printf("crumple: level %d of mode %d completed in %.1f s (+%d coins)\n", run.level, run.mode, run.timeTaken,
                    run.coinsPaid);
      else
        std::printf("crumple: level %d of mode %d failed (%s) after %.1f s\n", run.level, run.mode,
                    game::FailReasonName(run.reason), run.timeTaken);
    }
    // The hash is padded to 16 hex digits so that the lines of two headless runs can be compared
    // as plain text.
    std::printf("crumple: ran %llu frames (%.2f s of game time) of \"%s\"; state hash %016llx\n",
                static_cast<unsigned long long>(runtime.time().frameCount), runtime.time().time, scene.c_str(),
                static_cast<unsigned long long>(runtime.StateHash()));
  }
  return code;
}
