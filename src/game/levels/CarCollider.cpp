/*
 * In mode 1, hands the current health to the game manager on each new contact and stores the value
 * it returns; without a manager, health stays unchanged.
 */
#include "game/levels/CarCollider.h"

#include "engine/assets/Serialize.h"
#include "game/levels/GameManager.h"
#include "game/menus/Constants.h"

namespace game {

void CarCollider::Reflect(engine::Fields<CarCollider>& f) { f("CurrentHealth", &CarCollider::CurrentHealth); }

void CarCollider::OnCollisionEnter(const engine::Collision&) {
  if (Constants::CurrentMode != 1) return;
  if (GameManager* gm = GameManager::Instance.get()) CurrentHealth = gm->HealthManager(CurrentHealth);
}

}  // namespace game
