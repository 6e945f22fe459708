#pragma once
// One button of the kit menu and the scene it loads.

#include "core/SceneField.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Button;
}

namespace kit {

class ButtonScene {
 public:
  engine::Ref<engine::ui::Button> Btn;
  SceneField Scene;  ///< SceneName is what is loaded

  static void Reflect(engine::Fields<ButtonScene>& f);
};

}  // namespace kit
