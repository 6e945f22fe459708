#include "game/menus/SplashScreen.h"

#include "engine/assets/Serialize.h"
#include "game/menus/Constants.h"
#include "game/menus/GameSettingsPanel.h"
#include "game/menus/SceneFlow.h"

namespace game {

void SplashScreen::Reflect(engine::Fields<SplashScreen>& f) { f("DelayForMainMenu", &SplashScreen::DelayForMainMenu); }

void SplashScreen::Start() {
  GameSettingsPanel::ApplyStored();  // the player's quality, frame rate and units, from the first frame on
  StartRoutine(LoadMainMenu());
}

engine::Routine SplashScreen::LoadMainMenu() {
  co_await engine::WaitForSeconds(DelayForMainMenu);
  SceneFlow::LoadThroughLoading(Constants::MainMenuScene);
}

}  // namespace game
