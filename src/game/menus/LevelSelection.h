#pragma once
// The level-selection screen: the mode panel first (mode 1: every crash costs one of three health
// points; mode 2: crash as you like), then the level buttons of the chosen mode. A level button sets
// Constants::CurrentLevel to its number − 1 and loads the mode's gameplay scene through the loading
// screen; the menu button goes back to car selection (not the main menu).

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class LevelSelection : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ModePanel;
  engine::Ref<engine::GameObject> LevelSelectionPanel;

  void SelectMode(int ModeNumber);
  void BackToMode();
  void SelectLevel(int LevelNumber);
  /// No click: SceneToLoad = "Gameplay" + CurrentMode; load the loading scene.
  void StartGame();
  void BtnMainMenu();
  void Btn_MoreFun();

  static void Reflect(engine::Fields<LevelSelection>& f);
  static void ReflectMethods(engine::Methods<LevelSelection>& m);
};

}  // namespace game
