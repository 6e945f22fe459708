#pragma once
// A skippable intro: offcut() (a button on this object, or its Animation's "offcut" event) shows
// gamestart and destroys this object.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class offcutseen : public engine::Component {
 public:
  engine::Ref<engine::GameObject> gamestart;

  void offcut();
  void Start() override;
  void OnDestroy() override;
  static void Reflect(engine::Fields<offcutseen>& f);

 private:
  engine::ListenerId anim_, button_;
};

}  // namespace game
