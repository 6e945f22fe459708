/*
 * Applies the stored number of unlocked levels to the locks and buttons, and switches between the
 * pages of buttons. Locks and LevelButtons are parallel lists: the same index means the same
 * level. LevelGrid refills them when it builds and then calls RefreshLocks, since a pass over the
 * old lists would miss the new buttons.
 */
#include "game/menus/LevelsLocksHandler.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "game/menus/Constants.h"
#include "game/menus/SceneFlow.h"

namespace game {

void LevelsLocksHandler::Reflect(engine::Fields<LevelsLocksHandler>& f) {
  f("Locks", &LevelsLocksHandler::Locks)("LevelButtons", &LevelsLocksHandler::LevelButtons)(
      "UnlockedLevels", &LevelsLocksHandler::UnlockedLevels)("LevelScreens", &LevelsLocksHandler::LevelScreens);
}

void LevelsLocksHandler::ReflectMethods(engine::Methods<LevelsLocksHandler>& m) {
  m("ShowLevelScreen", &LevelsLocksHandler::ShowLevelScreen);
}

void LevelsLocksHandler::OnEnable() { RefreshLocks(); }

void LevelsLocksHandler::RefreshLocks() {
  if (Constants::CurrentMode == 1) UnlockedLevels = engine::PlayerPrefs::GetInt(Constants::Mode1UnlockedLevels, 1);
  else if (Constants::CurrentMode == 2) UnlockedLevels = engine::PlayerPrefs::GetInt(Constants::Mode2UnlockedLevels, 1);
  // Too few buttons is only reported; the size test in the loop keeps the remaining locks working
  // without reading past the end of LevelButtons.
  if (LevelButtons.size() < Locks.size())
    engine::Log::Error("[{}] LevelsLocksHandler: {} locks but only {} level buttons", objectName(), Locks.size(), LevelButtons.size());
  for (size_t j = 0; j < Locks.size(); ++j) {
    bool open = static_cast<int>(j) < UnlockedLevels;
    if (auto* lock = Locks[j].get()) lock->SetActive(!open);
    if (j < LevelButtons.size())
      if (auto* b = LevelButtons[j].get()) b->interactable = open;
  }
}

void LevelsLocksHandler::ShowLevelScreen(int ScreenNumber) {
  // The click comes before the range check, so a refused page number is heard as well.
  SceneFlow::Click();
  if (ScreenNumber < 1 || ScreenNumber > static_cast<int>(LevelScreens.size())) {
    engine::Log::Error("[{}] LevelsLocksHandler: there is no page {} (pages 1 to {})", objectName(), ScreenNumber, LevelScreens.size());
    return;
  }
  engine::GameObject* page = LevelScreens[static_cast<size_t>(ScreenNumber - 1)].get();
  engine::ui::ScrollView* view = page ? page->GetComponentInParent<engine::ui::ScrollView>() : nullptr;
  // In a snapping view the pages have to stay active to be swiped to, so the view is moved and no
  // page is hidden.
  if (view && view->snapToPages) {
    view->SetPage(ScreenNumber - 1);
    return;
  }
  for (size_t i = 0; i < LevelScreens.size(); ++i)
    if (auto* p = LevelScreens[i].get()) p->SetActive(static_cast<int>(i) == ScreenNumber - 1);
}

}  // namespace game
