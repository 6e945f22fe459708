#pragma once
// The three-two-one countdown display. Its operations are called by the events of the Animation on the
// same object ("three", "two", "One", "paren"): three(), two() and One() show their figure (with the
// figure's beep, when it carries an audio source); paren() shows gamestrt and gameplaypanel and then
// destroys the parent object, which removes the countdown.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class threetwoone : public engine::Component {
 public:
  engine::Ref<engine::GameObject> three_Text, two_text, one_text;
  engine::Ref<engine::GameObject> gamestrt, gameplaypanel;

  void three();
  void two();
  void One();
  void paren();

  void Start() override;
  void OnDestroy() override;
  static void Reflect(engine::Fields<threetwoone>& f);

 private:
  void Show(engine::GameObject* g);
  engine::ListenerId listener_;
};

}  // namespace game
