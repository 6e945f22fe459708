/*
 * Passes its own transform to the game manager as the car's place, then stores the "Race" object
 * there; without a manager it logs an error and does neither.
 */
#include "game/levels/SpawnPoint.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/levels/GameManager.h"

namespace game {

void SpawnPoint::Reflect(engine::Fields<SpawnPoint>&) {}

void SpawnPoint::Start() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) {
    engine::Log::Error("[{}] SpawnPoint without a GameManager in the scene", objectName());
    return;
  }
  gm->SpawnCharacter(&transform());
  gm->racemeter = engine::GameObject::FindWithTag("Race");
}

}  // namespace game
