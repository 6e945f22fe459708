/*
 * Wraps scene loads, panel switching and the button click for the menus, using the current Runtime
 * and SoundManager.
 */
#include "game/menus/SceneFlow.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "game/menus/Constants.h"
#include "game/menus/SoundManager.h"

namespace game {

void SceneFlow::LoadDirectly(const std::string& scene) { engine::Runtime::Current().LoadScene(scene); }

void SceneFlow::LoadThroughLoading(const std::string& scene) {
  // Set before the load is requested, because the loading scene takes its target from here.
  Constants::SceneToLoad = scene;
  engine::Runtime::Current().LoadScene(Constants::LoadingScene);
}

void SceneFlow::SetPanel(engine::GameObject* panel, bool shown) {
  Click();
  // A null panel still clicks.
  if (panel) panel->SetActive(shown);
}

void SceneFlow::Click() {
  if (SoundManager* sm = SoundManager::Instance.get()) sm->PlayButtonSound();
}

}  // namespace game
