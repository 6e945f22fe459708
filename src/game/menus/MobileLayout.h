#pragma once
// Moves an interface element on a mobile platform, where the touch controls take the screen's corners:
// at start its anchored position becomes MobilePosition (layout units); elsewhere it stays as authored.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace game {

class MobileLayout : public engine::Component {
 public:
  engine::Vector2 MobilePosition{0.f};

  void Start() override;
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<MobileLayout>& f);
};

}  // namespace game
