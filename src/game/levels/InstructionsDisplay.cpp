#include "game/levels/InstructionsDisplay.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelInstructions.h"
#include "game/levels/LevelManager.h"
#include "game/menus/Constants.h"

namespace game {

void InstructionsDisplay::Reflect(engine::Fields<InstructionsDisplay>& f) {
  f("Message", &InstructionsDisplay::Message)("LevelTitle", &InstructionsDisplay::LevelTitle);
}

void InstructionsDisplay::OnEnable() { Refresh(); }
void InstructionsDisplay::Start() { Refresh(); }

void InstructionsDisplay::Refresh() {
  if (engine::ui::Text* t = LevelTitle.get()) t->text = "LEVEL " + std::to_string(Constants::CurrentLevel + 1);
  engine::ui::Text* text = Message.get();
  if (!text) return;
  auto* lm = engine::FindObjectOfType<LevelManager>();
  const int i = Constants::CurrentLevel;
  if (!lm || i < 0 || i >= lm->LevelCount()) return;
  engine::GameObject& root = lm->transform().GetChild(i)->gameObject();
  if (auto* li = root.GetComponentInChildren<LevelInstructions>(true)) text->text = li->InstructionsMessage;
}

}  // namespace game
