#pragma once
// Shows the player's selected car among Models (one per car index, as in the showroom) and hides the
// others: the main menu's backdrop. An index outside the list shows car 0.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class ShowSelectedCar : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> Models;

  void Start() override;
  static void Reflect(engine::Fields<ShowSelectedCar>& f);
};

}  // namespace game
