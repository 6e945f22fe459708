/*
 * Steps five game settings through their choices and shows the current ones as captions. Each
 * button handler changes the live setting, saves the choice and ends in Refresh, which rebuilds
 * all five captions. ApplyStored is the other direction: it is static, needs no panel, and copies
 * saved quality, frame rate and unit into the running game. Sound and music are absent there
 * because their state is asked of SoundManager.
 */
#include "game/menus/GameSettingsPanel.h"

#include <fmt/format.h>

#include "core/B.h"
#include "core/GameSettings.h"
#include "display/QualitySwitch.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Text.h"
#include "game/menus/Constants.h"
#include "game/menus/SceneFlow.h"
#include "game/menus/SoundManager.h"

namespace game {

namespace {
// Returns a position in kFrameRates, or -1 for a rate not offered. The cap value -1 is itself an
// entry, at index 2, so a result of -1 and a cap of -1 are different things.
int FrameRateIndex(int fps) {
  for (int i = 0; i < 3; ++i)
    if (GameSettingsPanel::kFrameRates[i] == fps) return i;
  return -1;
}
}  // namespace

void GameSettingsPanel::Reflect(engine::Fields<GameSettingsPanel>& f) {
  f("SoundText", &GameSettingsPanel::SoundText)("MusicText", &GameSettingsPanel::MusicText)(
      "QualityText", &GameSettingsPanel::QualityText)("FrameRateText", &GameSettingsPanel::FrameRateText)(
      "UnitsText", &GameSettingsPanel::UnitsText);
}

void GameSettingsPanel::ReflectMethods(engine::Methods<GameSettingsPanel>& m) {
  m("Btn_Sound", &GameSettingsPanel::Btn_Sound)("Btn_Music", &GameSettingsPanel::Btn_Music)(
      "Btn_Quality", &GameSettingsPanel::Btn_Quality)("Btn_FrameRate", &GameSettingsPanel::Btn_FrameRate)(
      "Btn_Units", &GameSettingsPanel::Btn_Units);
}

void GameSettingsPanel::ApplyStored() {
  // A setting is touched only if its key exists, so a player who never chose one keeps the value
  // already in force.
  if (engine::PlayerPrefs::HasKey("Quality")) {
    int q = kit::QualitySwitch::QualityIndex();
    if (q >= 0 && q < engine::QualitySettings::levelCount()) engine::QualitySettings::SetQualityLevel(q, true);
    else engine::Log::Warning("stored \"Quality\" = {} is not a quality level; kept as it is", q);
  }
  if (engine::PlayerPrefs::HasKey(kFrameRateKey)) {
    int fps = engine::PlayerPrefs::GetInt(kFrameRateKey, 60);
    if (FrameRateIndex(fps) >= 0) engine::Application::setTargetFrameRate(fps);
    else engine::Log::Warning("stored \"{}\" = {} is not one of 30, 60, -1; kept as it is", kFrameRateKey, fps);
  }
  if (engine::PlayerPrefs::HasKey(kUnitsKey)) {
    int u = engine::PlayerPrefs::GetInt(kUnitsKey, 0);
    // The number is cast straight to the enum, so other values than 0 and 1 have to be kept out
    // first.
    if (kit::GameSettings* gs = kit::B::GameSettings(); gs && (u == 0 || u == 1))
      gs->EnumMeasurementSystem = static_cast<kit::MeasurementSystem>(u);
  }
}

void GameSettingsPanel::OnEnable() { Refresh(); }

// Quality, frame rate and unit are read from the running game, not from the store, so a stored
// value that ApplyStored skipped does not appear in a caption. Text fields left unset are passed
// over.
void GameSettingsPanel::Refresh() {
  auto set = [](const engine::Ref<engine::ui::Text>& t, std::string s) {
    if (auto* x = t.get()) x->text = std::move(s);
  };
  set(SoundText, SoundManager::CanPlaySound() ? "Sound: On" : "Sound: Off");
  set(MusicText, SoundManager::CanPlayMusic() ? "Music: On" : "Music: Off");
  auto names = engine::QualitySettings::names();
  int q = engine::QualitySettings::GetQualityLevel();
  set(QualityText, fmt::format("Quality: {}", q >= 0 && q < static_cast<int>(names.size()) ? names[static_cast<size_t>(q)] : "?"));
  int fps = engine::Application::targetFrameRate();
  set(FrameRateText, fps > 0 ? fmt::format("FPS limit: {}", fps) : std::string("FPS limit: off"));
  const kit::GameSettings* gs = kit::B::GameSettings();
  // Without kit settings the caption falls back to km/h.
  bool miles = gs && gs->EnumMeasurementSystem == kit::MeasurementSystem::Mile;
  set(UnitsText, miles ? "Units: mph" : "Units: km/h");
}

void GameSettingsPanel::Btn_Sound() {
  SoundManager* sm = SoundManager::Instance.get();
  if (SoundManager::CanPlaySound()) {
    // The sound manager makes the change when there is one; otherwise the key is written directly,
    // so the choice is still kept.
    if (sm) sm->Btn_MuteSound();
    else engine::PlayerPrefs::SetInt(Constants::SoundKey, 0);
  } else {
    if (sm) sm->Btn_UnMuteSound();
    else engine::PlayerPrefs::SetInt(Constants::SoundKey, 1);
  }
  Refresh();
}

void GameSettingsPanel::Btn_Music() {
  SceneFlow::Click();
  SoundManager* sm = SoundManager::Instance.get();
  // Read once before the change, since the calls below alter what it reports.
  bool on = SoundManager::CanPlayMusic();
  if (sm) on ? sm->Btn_MuteMusic() : sm->Btn_UnMuteMusic();
  else engine::PlayerPrefs::SetInt(Constants::MusicKey, on ? 0 : 1);
  Refresh();
}

void GameSettingsPanel::Btn_Quality() {
  SceneFlow::Click();
  int count = engine::QualitySettings::levelCount();
  // Also keeps the modulo below from dividing by zero.
  if (count <= 0) return;
  // Wraps from the last level to the first: with 6 levels, (5 + 1) % 6 is 0.
  int next = (engine::QualitySettings::GetQualityLevel() + 1) % count;
  kit::QualitySwitch::SetQualityIndex(next);
  engine::QualitySettings::SetQualityLevel(next, true);
  Refresh();
}

void GameSettingsPanel::Btn_FrameRate() {
  SceneFlow::Click();
  int i = FrameRateIndex(engine::Application::targetFrameRate());
  // From 60 (index 1) this goes to -1, and from -1 (index 2) back to 30. A rate not in the list
  // has index -1, so it starts at entry 0, which is 30.
  int fps = kFrameRates[(i + 1) % 3];
  engine::PlayerPrefs::SetInt(kFrameRateKey, fps);
  engine::Application::setTargetFrameRate(fps);
  Refresh();
}

void GameSettingsPanel::Btn_Units() {
  SceneFlow::Click();
  kit::GameSettings* gs = kit::B::GameSettings();
  if (!gs) return;
  bool miles = gs->EnumMeasurementSystem == kit::MeasurementSystem::Mile;
  gs->EnumMeasurementSystem = miles ? kit::MeasurementSystem::KM : kit::MeasurementSystem::Mile;
  // miles still holds the unit before the switch, so leaving mph stores 0 and leaving km/h stores
  // 1. These must stay the enum's numbers for KM and Mile, as ApplyStored casts them back.
  engine::PlayerPrefs::SetInt(kUnitsKey, miles ? 0 : 1);
  Refresh();
}

}  // namespace game
