#pragma once
// Shows the current level's goal (its LevelInstructions) in a text of the shared instructions panel,
// each time the panel is shown. The gameplay scene has one panel for all its levels, so without this
// it could not say what a level asks; a level without LevelInstructions leaves the authored text.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace game {

class InstructionsDisplay : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Message;     ///< the goal in one line
  engine::Ref<engine::ui::Text> LevelTitle;  ///< "LEVEL 3" (optional)
  engine::Ref<engine::ui::Text> Subtitle;    ///< the level's Title, upper case (optional; kept when it has none)

  void OnEnable() override;
  void Start() override;
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<InstructionsDisplay>& f);

 private:
  void Refresh();
};

}  // namespace game
