#pragma once
// Counts the object's direct children (for authored events).

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class ChildCountHandler : public engine::Component {
 public:
  int ChildCount = 0;

  int NumberOfChild();
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<ChildCountHandler>& f);
};

}  // namespace game
