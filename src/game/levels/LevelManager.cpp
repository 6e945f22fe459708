/*
 * Turns the shared index Constants::CurrentLevel into a child of this transform, then switches
 * that child or its timer. The index is zero-based and read afresh at each call, so once it
 * changes, DisableSpecificLevel addresses the new level, not the one still active.
 */
#include "game/levels/LevelManager.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/levels/TimeManager.h"
#include "game/menus/Constants.h"

namespace game {

void LevelManager::Reflect(engine::Fields<LevelManager>& f) {
  f("TestLevel", &LevelManager::TestLevel)("TestLevelNumber", &LevelManager::TestLevelNumber);
}

void LevelManager::Awake() {
  // Number 1 gives index 0, the first child. The default 0 gives -1, which CurrentLevelRoot
  // rejects with an error.
  if (TestLevel) Constants::CurrentLevel = TestLevelNumber - 1;
}

int LevelManager::LevelCount() const { return transform().childCount(); }

engine::GameObject* LevelManager::CurrentLevelRoot() const {
  const int i = Constants::CurrentLevel;
  if (i < 0 || i >= LevelCount()) {
    engine::Log::Error("[{}] LevelManager: there is no level {} (the scene has {})", objectName(), i + 1, LevelCount());
    return nullptr;
  }
  return &transform().GetChild(i)->gameObject();
}

void LevelManager::EnableSpecificLevel() {
  if (engine::GameObject* root = CurrentLevelRoot()) root->SetActive(true);
}

void LevelManager::DisableSpecificLevel() {
  if (engine::GameObject* root = CurrentLevelRoot()) root->SetActive(false);
}

void LevelManager::DisableAllLevels() {
  for (int i = 0; i < transform().childCount(); ++i) {
    engine::GameObject& root = transform().GetChild(i)->gameObject();
    if (root.activeSelf()) root.SetActive(false);
  }
}

TimeManager* LevelManager::CurrentTimer() const {
  // Same range check as CurrentLevelRoot, but silent: SetTimer simply does nothing without a level
  // or timer.
  const int i = Constants::CurrentLevel;
  if (i < 0 || i >= LevelCount()) return nullptr;
  return transform().GetChild(i)->gameObject().GetComponent<TimeManager>();
}

void LevelManager::SetTimer(bool State) {
  if (TimeManager* t = CurrentTimer()) t->TimerOn = State;
}

}  // namespace game
