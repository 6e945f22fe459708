#pragma once
// A polite "turn your phone" card for a screen held upright: the menus are laid out for landscape,
// so while the screen is taller than it is wide the card (a full-screen child that blocks pointers)
// shows over everything, and it goes away when the phone is turned.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class TurnPhoneCard : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Card;

  void Start() override;
  void Update() override;
  static bool IsPortrait();
  static void Reflect(engine::Fields<TurnPhoneCard>& f);
};

}  // namespace game
