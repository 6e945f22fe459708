#pragma once
// A level's goal in one line, on its level root ("Park in the green bay for five seconds"). The
// instructions panel's InstructionsDisplay shows the current level's message.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class LevelInstructions : public engine::Component {
 public:
  std::string InstructionsMessage = "Pull the Pins To Win!";

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<LevelInstructions>& f);
};

}  // namespace game
