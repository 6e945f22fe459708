/*
 * Drives the loading screen with one routine that starts the background load, updates the bar and
 * text each frame until it is done, and handles a failure. After a failure it waits and then asks
 * for the main menu.
 */
#include "game/menus/Loading.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/Constants.h"
#include "game/menus/SceneFlow.h"

namespace game {

void Loading::Reflect(engine::Fields<Loading>& f) {
  f("LoadingBarFG", &Loading::LoadingBarFG)("LoadingText", &Loading::LoadingText)("FailureReturnDelay", &Loading::FailureReturnDelay);
}

void Loading::ReflectMethods(engine::Methods<Loading>& m) { m("LoadButton", &Loading::LoadButton); }

// A progress of 0.45 gives 0.5, shown as "50%"; from 0.9 up it stays at "100%".
float Loading::ShownFraction(float progress) { return engine::Mathf::Clamp01(progress / 0.9f); }

namespace {
// nearbyint rounds halves to even under the default rounding mode.
std::string PerCent(float fraction) { return fmt::format("{}%", static_cast<int>(std::nearbyint(fraction * 100.f))); }
}  // namespace

std::string Loading::ProgressText(float progress) { return PerCent(ShownFraction(progress)); }

void Loading::Show(float fraction) {
  if (auto* bar = LoadingBarFG.get()) bar->fillAmount = fraction;
  if (auto* t = LoadingText.get()) t->text = PerCent(fraction);
}

void Loading::Start() {
  if (auto* bar = LoadingBarFG.get()) bar->fillAmount = 0.f;
  routine_ = StartRoutine(LoadRoutine());
}

void Loading::LoadButton() {
  // Stopping the old routine first keeps two of them from loading and writing the text at once,
  // and cancels a pending return to the main menu.
  StopRoutine(routine_);
  routine_ = StartRoutine(LoadRoutine());
}

engine::Routine Loading::LoadRoutine() {
  Show(0.f);
  co_await engine::WaitForSeconds(0.1f);
  // Copied because the shared value can change while the routine is suspended; the messages below
  // must name the scene that was asked for.
  const std::string scene = Constants::SceneToLoad;
  std::shared_ptr<engine::AsyncOperation> op = engine::Runtime::Current().LoadSceneAsync(scene);
  while (!op->isDone()) {
    Show(ShownFraction(op->progress()));
    co_await engine::NextFrame();
  }
  if (op->error().empty()) co_return;  // the new scene has replaced this one
  engine::Log::Error("[{}] Loading: \"{}\" could not be loaded: {}", objectName(), scene, op->error());
  if (auto* t = LoadingText.get()) t->text = fmt::format("\"{}\" could not be loaded", scene);
  // Going back to a main menu that has just failed would repeat the failure without end.
  if (scene == Constants::MainMenuScene) co_return;
  co_await engine::WaitForSeconds(FailureReturnDelay);
  SceneFlow::LoadThroughLoading(Constants::MainMenuScene);
}

}  // namespace game
