/*
 * Turns the player's choices into the shared values in Constants that the next scene works from.
 * Choosing a mode stores it and swaps the panels; choosing a level checks it against the catalogue
 * of that mode's scene, stores it and starts the load. The mode therefore has to be set before a
 * level is chosen.
 */
#include "game/menus/LevelSelection.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "game/menus/Constants.h"
#include "game/menus/LevelCatalog.h"
#include "game/menus/SceneFlow.h"

namespace game {

void LevelSelection::Reflect(engine::Fields<LevelSelection>& f) {
  f("ModePanel", &LevelSelection::ModePanel)("LevelSelectionPanel", &LevelSelection::LevelSelectionPanel);
}

void LevelSelection::ReflectMethods(engine::Methods<LevelSelection>& m) {
  m("SelectMode", &LevelSelection::SelectMode)("BackToMode", &LevelSelection::BackToMode)(
      "SelectLevel", &LevelSelection::SelectLevel)("StartGame", &LevelSelection::StartGame)(
      "BtnMainMenu", &LevelSelection::BtnMainMenu)("Btn_MoreFun", &LevelSelection::Btn_MoreFun);
}

void LevelSelection::SelectMode(int ModeNumber) {
  SceneFlow::Click();
  // Stored before the level panel is shown, because LevelGrid and LevelsLocksHandler read the mode
  // when they are enabled.
  Constants::CurrentMode = ModeNumber;
  if (auto* p = LevelSelectionPanel.get()) p->SetActive(true);
  if (auto* p = ModePanel.get()) p->SetActive(false);
}

// CurrentMode is left as it is, so choosing the same mode again finds the level buttons already
// built.
void LevelSelection::BackToMode() {
  SceneFlow::Click();
  if (auto* p = LevelSelectionPanel.get()) p->SetActive(false);
  if (auto* p = ModePanel.get()) p->SetActive(true);
}

void LevelSelection::SelectLevel(int LevelNumber) {
  SceneFlow::Click();
  // The buttons offer only the levels the mode's scene holds; anything else (a stale button, a
  // script) would open a level that is not there.
  int count = LevelCatalog::Get(Constants::GameSceneOf(Constants::CurrentMode)).count();
  // A count of 0 means the catalogue could not be read or lists no levels. Nothing can be checked
  // then, and the level is let through.
  if (count > 0 && (LevelNumber < 1 || LevelNumber > count)) {
    engine::Log::Error("[{}] LevelSelection: mode {} has levels 1 to {}, not {}", objectName(), Constants::CurrentMode, count, LevelNumber);
    return;
  }
  // Buttons count from 1, CurrentLevel from 0: button 3 stores 2.
  Constants::CurrentLevel = LevelNumber - 1;
  StartGame();
}

void LevelSelection::StartGame() { SceneFlow::LoadThroughLoading(Constants::GameSceneOf(Constants::CurrentMode)); }

void LevelSelection::BtnMainMenu() {
  SceneFlow::Click();
  SceneFlow::LoadThroughLoading(Constants::CharacterSelectionScene);
}

void LevelSelection::Btn_MoreFun() {
  SceneFlow::Click();
  engine::Application::OpenURL(Constants::AccountLink);
}

}  // namespace game
