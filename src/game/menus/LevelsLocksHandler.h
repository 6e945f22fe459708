#pragma once
// The locks of the level buttons. Each time it is enabled (it sits on the level panel, so each time
// that panel is shown) it reads the unlocked count of the current mode ("Mode1Levels" or
// "Mode2Levels", default 1; any other mode keeps the last count) and, for each lock J from 0, hides
// lock J and enables button J when J < the count, and shows the lock and disables the button
// otherwise: level J + 1 is playable exactly when J is below the count.
//
// LevelScreens are the pages of buttons. ShowLevelScreen(n) shows page n (1-based) and hides the
// others; when the pages sit side by side in a paging ScrollView (phones swipe between them) it turns
// the view to page n instead, and the others stay laid out beside it, out of view behind its mask.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class LevelsLocksHandler : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> Locks;
  std::vector<engine::Ref<engine::ui::Button>> LevelButtons;  ///< at least as many as Locks
  int UnlockedLevels = 0;
  std::vector<engine::Ref<engine::GameObject>> LevelScreens;

  void OnEnable() override;
  /// The lock pass (OnEnable runs it; public so that a panel built after enabling can run it again).
  void RefreshLocks();
  void ShowLevelScreen(int ScreenNumber);

  static void Reflect(engine::Fields<LevelsLocksHandler>& f);
  static void ReflectMethods(engine::Methods<LevelsLocksHandler>& m);
};

}  // namespace game
