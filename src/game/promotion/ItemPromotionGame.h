#pragma once
// A promotion area in a menu. When the promotion's tiles are ready (at once, or when its ready
// listeners run) the area fills itself with copies of them: Static shows the featured tile; Dynamic
// shows every rotation tile in turn, each alone for 2, 3 or 4 seconds of game time (drawn at random),
// over and over; Dynamic with the game's time scale at 0 shows one tile and does not rotate. Until
// then the area's panel (`parent`) stays as authored (author it at opacity 0: an area without tiles
// shows nothing).
//
// The featured copy is added as the area's last child and then the child at index 3 is moved to the
// front: author three children (frame, badge...) so that the copy is drawn under them.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/promotion/PromotionType.h"

namespace engine::ui {
class CanvasGroup;
}

namespace game {

class ItemGame;

class ItemPromotionGame : public engine::Component {
 public:
  PromotionType mode = PromotionType::Static;
  std::vector<engine::Ref<ItemGame>> games;       ///< this area's copies of the rotation tiles
  engine::Ref<ItemGame> game;                     ///< this area's copy of the featured tile
  engine::Ref<engine::ui::CanvasGroup> parent;    ///< the area's panel (default: the group on this object)

  /// Fills and shows the area.
  void Init();
  /// Hides the area's panel (opacity 0; whether it takes input stays as it was).
  void OnExit();

  void Start() override;
  static void Reflect(engine::Fields<ItemPromotionGame>& f);

 private:
  engine::Routine Featured();
  engine::Routine Rotation();
  ItemGame* CopyIn(ItemGame& tile);
  static void Show(engine::GameObject& go, bool shown);
  void ShowPanel();
};

}  // namespace game
