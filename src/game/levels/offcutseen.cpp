/*
 * Ends an intro from either of two sources on the same object, an animation event or a button
 * click, both leading to offcut. Start subscribes to whichever component is present and OnDestroy
 * takes the listeners off again.
 */
#include "game/levels/offcutseen.h"

#include "engine/animation/Animation.h"
#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/menus/SoundManager.h"

namespace game {

void offcutseen::Reflect(engine::Fields<offcutseen>& f) { f("gamestart", &offcutseen::gamestart); }

void offcutseen::Start() {
  if (auto* anim = GetComponent<engine::Animation>())
    anim_ = anim->onEvent.Add(*this, [this](const std::string& e) {
      if (e == "offcut") offcut();
    });
  if (auto* b = GetComponent<engine::ui::Button>())
    button_ = b->onClick.Add(*this, [this] {
      // Only the click plays the button sound; the animation event ends the intro without it.
      if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonSound();
      offcut();
    });
}

void offcutseen::OnDestroy() {
  if (auto* anim = GetComponent<engine::Animation>()) anim->onEvent.Remove(anim_);
  if (auto* b = GetComponent<engine::ui::Button>()) b->onClick.Remove(button_);
}

void offcutseen::offcut() {
  // Skipped when gamestart is empty; the intro is destroyed all the same.
  if (engine::GameObject* g = gamestart.get()) g->SetActive(true);
  engine::Object::Destroy(&gameObject());
}

}  // namespace game
