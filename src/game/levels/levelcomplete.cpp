/*
 * Ends the level when the car reaches the finish, using PlayerTrigger so that a second hull
 * collider does not repeat it.
 */
#include "game/levels/levelcomplete.h"

#include "engine/assets/Serialize.h"
#include "game/levels/GameManager.h"
#include "game/menus/AdService.h"

namespace game {

void levelcomplete::Reflect(engine::Fields<levelcomplete>&) {}

void levelcomplete::Start() {
  AdService::Get().HideBanner();
  AdService::Get().ShowBanner(BannerPosition::Top, BannerType::Standard);
}

void levelcomplete::OnTriggerEnter(engine::Collider& other) {
  if (!car_.Enter(other)) return;
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  // Must be set before GameOver, which relies on it.
  gm->game_complete = true;
  gm->LevelComplete();
  gm->GameOver();
}

// The result is unused, but without this call a later entry would not count as the first.
void levelcomplete::OnTriggerExit(engine::Collider& other) { car_.Exit(other); }

}  // namespace game
