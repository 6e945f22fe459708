/*
 * Shows or hides the card by comparing the screen's two sides each update; a square screen counts
 * as landscape.
 */
#include "game/menus/TurnPhoneCard.h"

#include "engine/assets/Serialize.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"

namespace game {

void TurnPhoneCard::Reflect(engine::Fields<TurnPhoneCard>& f) { f("Card", &TurnPhoneCard::Card); }

bool TurnPhoneCard::IsPortrait() { return engine::Screen::height() > engine::Screen::width(); }

// Settles the card at once instead of waiting for the first update.
void TurnPhoneCard::Start() { Update(); }

void TurnPhoneCard::Update() {
  engine::GameObject* card = Card.get();
  if (card && card->activeSelf() != IsPortrait()) card->SetActive(IsPortrait());
}

}  // namespace game
