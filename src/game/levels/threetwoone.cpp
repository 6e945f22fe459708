/*
 * Steps a countdown display from animation events: Start subscribes to the Animation on the same
 * object, and each event name leads to a method that activates the matching object through Show.
 * OnDestroy removes the listener.
 */
#include "game/levels/threetwoone.h"

#include "engine/animation/Animation.h"
#include "engine/assets/Serialize.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "game/menus/SoundManager.h"

namespace game {

void threetwoone::Reflect(engine::Fields<threetwoone>& f) {
  f("three_Text", &threetwoone::three_Text)("two_text", &threetwoone::two_text)("one_text", &threetwoone::one_text)(
      "gamestrt", &threetwoone::gamestrt)("gameplaypanel", &threetwoone::gameplaypanel);
}

void threetwoone::Start() {
  if (auto* anim = GetComponent<engine::Animation>())
    listener_ = anim->onEvent.Add(*this, [this](const std::string& e) {
      // Names must match exactly, including the capital in "One"; other events are ignored.
      if (e == "three") three();
      else if (e == "two") two();
      else if (e == "One") One();
      else if (e == "paren") paren();
    });
}

void threetwoone::OnDestroy() {
  if (auto* anim = GetComponent<engine::Animation>()) anim->onEvent.Remove(listener_);
}

// Accepts null and then does nothing, so an unassigned figure is skipped silently.
void threetwoone::Show(engine::GameObject* g) {
  if (!g) return;
  g->SetActive(true);
  SoundManager::PlayEffect(g->GetComponent<engine::AudioSource>());
}

void threetwoone::three() { Show(three_Text.get()); }
void threetwoone::two() { Show(two_text.get()); }
void threetwoone::One() { Show(one_text.get()); }

void threetwoone::paren() {
  Show(gamestrt.get());
  if (engine::GameObject* g = gameplaypanel.get()) g->SetActive(true);
  // Comes last because the parent holds this object too. Without a parent nothing is destroyed and
  // the display stays.
  if (engine::Transform* p = transform().parent()) engine::Object::Destroy(&p->gameObject());
}

}  // namespace game
