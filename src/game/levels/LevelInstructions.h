#pragma once
// A level's goal in one line, on its level root ("Park in the green bay for five seconds"), and an
// optional short name ("Tight Squeeze") for the level buttons and the instructions panel. The
// instructions panel's InstructionsDisplay shows the current level's.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class LevelInstructions : public engine::Component {
 public:
  std::string InstructionsMessage = "Pull the Pins To Win!";
  std::string Title;  ///< optional; empty: the panel says "YOUR MISSION", the level buttons the goal's first words

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<LevelInstructions>& f);
};

}  // namespace game
