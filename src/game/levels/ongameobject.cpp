/*
 * Activates the object in controller once, at Start, and does nothing if that reference is empty.
 */
#include "game/levels/ongameobject.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"

namespace game {

void ongameobject::Reflect(engine::Fields<ongameobject>& f) { f("controller", &ongameobject::controller); }

void ongameobject::Start() {
  if (engine::GameObject* g = controller.get()) g->SetActive(true);
}

}  // namespace game
