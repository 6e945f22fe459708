#pragma once
// Switches an object on when it starts.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class ongameobject : public engine::Component {
 public:
  engine::Ref<engine::GameObject> controller;

  void Start() override;
  static void Reflect(engine::Fields<ongameobject>& f);
};

}  // namespace game
