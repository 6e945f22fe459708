/*
 * Fills a menu area with copies of the promotion tiles and controls which are visible. Start calls
 * Init at once if the tiles are ready, otherwise from the ready event. Init then chooses between
 * Featured, a single still tile, and Rotation, and the copies come from CopyIn. Visibility goes
 * through Show, which works on canvas groups and leaves the objects active.
 */
#include "game/promotion/ItemPromotionGame.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/promotion/InGamePromotion.h"
#include "game/promotion/ItemGame.h"

namespace game {

void ItemPromotionGame::Reflect(engine::Fields<ItemPromotionGame>& f) {
  f("mode", &ItemPromotionGame::mode)("parent", &ItemPromotionGame::parent);
}

void ItemPromotionGame::Start() {
  if (!parent) parent = GetComponent<engine::ui::CanvasGroup>();
  InGamePromotion* promo = InGamePromotion::Instance();
  if (!promo) return;  // only while the game quits
  if (promo->isInitialized) Init();
  else promo->del_ItemPromotionGame.Add(*this, [this] { Init(); });
}

// Input is switched along with opacity, because a group at alpha 0 can still catch taps meant for
// the tile shown in its place.
void ItemPromotionGame::Show(engine::GameObject& go, bool shown) {
  auto* group = go.GetComponent<engine::ui::CanvasGroup>();
  if (!group) group = go.AddComponent<engine::ui::CanvasGroup>();
  group->alpha = shown ? 1.f : 0.f;
  group->interactable = shown;
  group->blocksRaycasts = shown;
}

void ItemPromotionGame::ShowPanel() {
  if (parent) Show(parent->gameObject(), true);
  else engine::Log::Warning("[{}] ItemPromotionGame without a panel (parent CanvasGroup); shown as it is", objectName());
}

// The copy is not given an Init call, so it starts no download and adds no report to the
// singleton's count. Its record is set by hand, because its button opens the link in its own
// myData.
ItemGame* ItemPromotionGame::CopyIn(ItemGame& tile) {
  engine::GameObject* go = engine::Instantiate(tile.gameObject(), &transform(), false);
  ItemGame* copy = go ? go->GetComponent<ItemGame>() : nullptr;
  if (!copy) return nullptr;
  copy->myData = tile.myData;
  // The copy carries the picture its source shows, or gets it when the source's arrives.
  if (engine::ui::Image* from = tile.image(); from && copy->image()) copy->image()->sprite = from->sprite;
  tile.AddCopy(*copy);
  return copy;
}

void ItemPromotionGame::Init() {
  InGamePromotion* promo = InGamePromotion::Instance();
  if (!promo) return;
  if (mode == PromotionType::Static) {
    StartRoutine(Featured());
    return;
  }
  // Rotation waits in game time, which stands still at scale 0, so one tile is shown instead.
  if (engine::Time::timeScale() == 0.f) {
    if (ItemGame* tile = promo->GetItemGame()) {
      if (ItemGame* copy = CopyIn(*tile)) Show(copy->gameObject(), true);
    }
    ShowPanel();
    return;
  }
  for (const auto& tile : promo->GetAllGames())
    if (tile)
      if (ItemGame* copy = CopyIn(*tile)) games.push_back(copy);
  // Started after games is filled, because Rotation ends at once on an empty list.
  StartRoutine(Rotation());
  ShowPanel();
}

engine::Routine ItemPromotionGame::Featured() {
  InGamePromotion* promo = InGamePromotion::Instance();
  ItemGame* tile = promo ? promo->GetItemGame() : nullptr;
  if (!tile) co_return;
  ItemGame* copy = CopyIn(*tile);
  if (!copy) co_return;
  game = copy;
  // Index 3 is the fourth child: with three authored children at 0, 1 and 2, the copy lands at 3
  // and moves to 0. With fewer children the order stays as it is.
  if (transform().childCount() > 3) transform().GetChild(3)->SetSiblingIndex(0);  // drawn first
  co_await engine::WaitForSeconds(0.1f);
  ShowPanel();
  // Tests the Ref rather than the raw copy pointer, since the copy may have been destroyed during
  // the wait.
  if (game) Show(game->gameObject(), true);
}

engine::Routine ItemPromotionGame::Rotation() {
  if (games.empty()) co_return;  // nothing to rotate (a loop without a wait would never yield)
  for (;;) {
    for (size_t k = 0; k < games.size(); ++k) {
      // Hiding all and showing one happens without a wait between, so no frame falls in the gap. A
      // destroyed copy is skipped, but its turn still waits, so the loop yields on each pass.
      for (const auto& g : games)
        if (g) Show(g->gameObject(), false);
      if (games[k]) Show(games[k]->gameObject(), true);
      co_await engine::WaitForSeconds(static_cast<float>(engine::Random::Range(2, 5)));  // 2, 3 or 4 s
    }
  }
}

void ItemPromotionGame::OnExit() {
  if (parent) parent->alpha = 0.f;
}

}  // namespace game
