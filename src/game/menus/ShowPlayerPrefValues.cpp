/*
 * Start finds the Text on the same object, and Update rewrites it from PlayerPrefs, so a change
 * made anywhere shows without a notification.
 */
#include "game/menus/ShowPlayerPrefValues.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Text.h"

namespace game {

void ShowPlayerPrefValues::Reflect(engine::Fields<ShowPlayerPrefValues>& f) { f("PlayerPrefKey", &ShowPlayerPrefValues::PlayerPrefKey); }

void ShowPlayerPrefValues::Start() {
  text_ = GetComponent<engine::ui::Text>();
  if (!text_) engine::Log::Error("[{}] ShowPlayerPrefValues without a Text", objectName());
}

void ShowPlayerPrefValues::Update() {
  // An absent key shows 0; without a Text, Start logs once and this does nothing.
  if (auto* t = text_.get()) t->text = std::to_string(engine::PlayerPrefs::GetInt(PlayerPrefKey, 0));
}

}  // namespace game
