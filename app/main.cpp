// crumple: the game. Headless for now: loads a scene and runs its frame loop.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Random.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "game/GameTypes.h"

int main(int argc, char** argv) {
  CLI::App app{"Crumple: a car-crash and driving game"};
  std::string scene;
  int frames = -1;
  std::string dataDir;
  uint64_t seed = 1;
  std::string assets = engine::Assets::DefaultRoot();
  app.add_option("--scene", scene, "scene to start in (default: the first of the build list)");
  app.add_option("--frames", frames, "run this many frames, then quit");
  app.add_option("--data-dir", dataDir, "folder of the saved game (default: $CRUMPLE_DATA_DIR or ~/.local/share/crumple)");
  app.add_option("--seed", seed, "seed of the game's random source");
  app.add_option("--assets", assets, "folder of the game's data files");
  bool mobile = false;
  app.add_flag("--mobile", mobile, "behave as on a phone: touch controls, the mouse acts as one finger");
  CLI11_PARSE(app, argc, argv);

  game::RegisterGameTypes();
  std::string error;
  if (!engine::ProjectSettings::Get().Load(assets + "/project.json", error)) {
    std::fprintf(stderr, "crumple: %s\n", error.c_str());
    return 2;
  }
  engine::Random::InitState(seed);
  engine::PlayerPrefs::Open(engine::UserDataDir(dataDir));

  engine::Runtime runtime;
  runtime.time().fixedDeltaTime = engine::ProjectSettings::Get().fixedDeltaTime;
  runtime.time().maximumDeltaTime = engine::ProjectSettings::Get().maximumDeltaTime;
  engine::Assets::Install(runtime, assets);
  engine::InputSystem* input = engine::InputSystem::Install(runtime, assets + "/input.json", error);
  if (!input) {
    std::fprintf(stderr, "crumple: %s\n", error.c_str());
    return 2;
  }
  input->SetSimulateTouchWithMouse(mobile);
  if (scene.empty()) {
    if (runtime.buildList().empty()) {
      std::fprintf(stderr, "crumple: the build list of scenes in %s/project.json is empty\n", assets.c_str());
      return 2;
    }
    scene = runtime.buildList().front();
  }
  if (!runtime.LoadSceneNow(scene, &error)) {
    std::fprintf(stderr, "crumple: %s\n", error.c_str());
    return 2;
  }
  const float frameDelta = 1.f / 60.f;
  for (int i = 0; frames < 0 || i < frames; ++i) {
    runtime.Frame(frameDelta);
    if (runtime.quitRequested()) break;
  }
  runtime.Quit();
  std::printf("crumple: ran %llu frames of \"%s\"; state hash %016llx\n",
              static_cast<unsigned long long>(runtime.time().frameCount), scene.c_str(),
              static_cast<unsigned long long>(runtime.StateHash()));
  return 0;
}
