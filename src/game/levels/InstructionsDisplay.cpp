/*
 * Fills the instruction texts for the level that Constants::CurrentLevel selects. OnEnable and
 * Start both lead to Refresh, which finds the LevelManager, takes its child at that index and
 * reads the LevelInstructions found there.
 */
#include "game/levels/InstructionsDisplay.h"

#include <cctype>

#include "engine/assets/Serialize.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelInstructions.h"
#include "game/levels/LevelManager.h"
#include "game/menus/Constants.h"

namespace game {

void InstructionsDisplay::Reflect(engine::Fields<InstructionsDisplay>& f) {
  f("Message", &InstructionsDisplay::Message)("LevelTitle", &InstructionsDisplay::LevelTitle)(
      "Subtitle", &InstructionsDisplay::Subtitle);
}

void InstructionsDisplay::OnEnable() { Refresh(); }
void InstructionsDisplay::Start() { Refresh(); }

void InstructionsDisplay::Refresh() {
  if (engine::ui::Text* t = LevelTitle.get()) t->text = "LEVEL " + std::to_string(Constants::CurrentLevel + 1);
  auto* lm = engine::FindObjectOfType<LevelManager>();
  const int i = Constants::CurrentLevel;
  // The title is already set by now; without a manager, or with an index outside the levels,
  // message and subtitle stay unchanged.
  if (!lm || i < 0 || i >= lm->LevelCount()) return;
  engine::GameObject& root = lm->transform().GetChild(i)->gameObject();
  auto* li = root.GetComponentInChildren<LevelInstructions>(true);
  if (!li) return;
  if (engine::ui::Text* text = Message.get()) text->text = li->InstructionsMessage;
  if (engine::ui::Text* sub = Subtitle.get(); sub && !li->Title.empty()) {
    std::string upper = li->Title;
    // The cast to unsigned char is needed because toupper has undefined behaviour for negative
    // char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    sub->text = upper;
  }
}

}  // namespace game
