#pragma once
// A text that shows a stored value (by default the coin balance) every frame.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace game {

class ShowPlayerPrefValues : public engine::Component {
 public:
  std::string PlayerPrefKey = "Coins";

  void Start() override;
  void Update() override;
  static void Reflect(engine::Fields<ShowPlayerPrefValues>& f);

 private:
  engine::Ref<engine::ui::Text> text_;
};

}  // namespace game
