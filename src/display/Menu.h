#pragma once
// The kit's in-scene menu: buttons that load scenes, a help overlay that F1 shows and hides (hidden
// from the start on mobile, where there is no F1), and, when CanHideMainMenu is set, a panel that
// starts hidden and that Escape toggles (or only hides, when the build holds a single scene).
//
// The gamepad choices of the two players are kept under "GamePadP1" and "GamePadP2" (indices into the
// list of connected pads, 0 when never chosen) for the menu's own widgets to bind to; the menu itself
// neither reads nor writes them.

#include <cstdint>
#include <vector>

#include "display/ButtonScene.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace kit {

class Menu : public engine::Component {
 public:
  std::vector<ButtonScene> ButtonScenes;
  bool CanHideMainMenu = false;
  engine::Ref<engine::GameObject> MainParent;    ///< the menu panel
  engine::Ref<engine::GameObject> HelpUIParent;  ///< the help overlay

  static int32_t LastSelectedGamepadP1();
  static void SetLastSelectedGamepadP1(int32_t index);
  static int32_t LastSelectedGamepadP2();
  static void SetLastSelectedGamepadP2(int32_t index);

  void Awake() override;
  void Update() override;

  static void Reflect(engine::Fields<Menu>& f);
};

}  // namespace kit
