#pragma once
// Holds every level of a gameplay scene's mode: its direct children are the level roots in level order
// (child 0 is level 1), all inactive as authored. Only the chosen level is ever active; it is always
// addressed by Constants::CurrentLevel, read at each call. A level root may carry its timer
// (TimeManager) on itself.
//
// Test mode (TestLevel) plays level TestLevelNumber whatever was chosen. It is applied when the
// manager wakes, so it holds before the game manager's start activates a level, wherever the two sit in
// the scene.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class TimeManager;

class LevelManager : public engine::Component {
 public:
  bool TestLevel = false;
  int TestLevelNumber = 0;  ///< one-based

  void Awake() override;

  /// Activates level root CurrentLevel.
  void EnableSpecificLevel();
  /// Deactivates level root CurrentLevel.
  void DisableSpecificLevel();
  /// Deactivates every level root that is active itself.
  void DisableAllLevels();
  /// Switches the timer of the current level root, when it has one.
  void SetTimer(bool State);

  /// Number of levels (children).
  int LevelCount() const;
  /// The root of level CurrentLevel, or null (logged) when there is no such level.
  engine::GameObject* CurrentLevelRoot() const;
  /// The timer on the current level root, or null.
  TimeManager* CurrentTimer() const;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<LevelManager>& f);
};

}  // namespace game
