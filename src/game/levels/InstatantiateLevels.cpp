/*
 * Turns a template reference into a live child object, with LevelPrefab serving first as the input
 * of Start and then as its result.
 */
#include "game/levels/InstatantiateLevels.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace game {

void InstatantiateLevels::Reflect(engine::Fields<InstatantiateLevels>& f) { f("LevelPrefab", &InstatantiateLevels::LevelPrefab); }

void InstatantiateLevels::Start() {
  engine::GameObject* tmpl = LevelPrefab.get();
  if (!tmpl) {
    engine::Log::Error("[{}] InstatantiateLevels without a LevelPrefab", objectName());
    return;
  }
  engine::GameObject* copy = engine::Instantiate(*tmpl, transform().position(), transform().rotation());
  copy->transform().SetParent(&transform(), true);
  // From here on, code that reads LevelPrefab reaches the placed child, not the template.
  LevelPrefab = copy;
}

}  // namespace game
