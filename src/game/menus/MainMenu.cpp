/*
 * Prepares the stored state for a new player and answers the main menu's buttons. Awake makes the
 * first-run grant and applies the stored settings; Start asks for the banner and writes the
 * unlocked level counts that LevelsLocksHandler later reads. The button handlers are thin: they
 * pass on to SceneFlow, open a link, quit or store the sound setting.
 */
#include "game/menus/MainMenu.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "game/menus/AdService.h"
#include "game/menus/Constants.h"
#include "game/menus/GameSettingsPanel.h"
#include "game/menus/Progress.h"
#include "game/menus/SceneFlow.h"

namespace game {

void MainMenu::Reflect(engine::Fields<MainMenu>& f) {
  f("NumberOfFreeCharacters", &MainMenu::NumberOfFreeCharacters)("SuppliesPlayerPrefKeys", &MainMenu::SuppliesPlayerPrefKeys)(
      "AmountofFreeSupplies", &MainMenu::AmountofFreeSupplies)("TestTrackScene", &MainMenu::TestTrackScene)(
      "CrashTestScene", &MainMenu::CrashTestScene);
}

void MainMenu::ReflectMethods(engine::Methods<MainMenu>& m) {
  m("Btn_Play", &MainMenu::Btn_Play)("Btn_Me", &MainMenu::Btn_Me)("Btn_MoreFun", &MainMenu::Btn_MoreFun)(
      "Btn_PrivacyPolicy", &MainMenu::Btn_PrivacyPolicy)("Btn_RateUs", &MainMenu::Btn_RateUs)("Btn_Quit", &MainMenu::Btn_Quit)(
      "Btn_Mute", &MainMenu::Btn_Mute)("Btn_UnMute", &MainMenu::Btn_UnMute)("Btn_TestTrack", &MainMenu::Btn_TestTrack)(
      "Btn_CrashTest", &MainMenu::Btn_CrashTest)("ShowPanel", &MainMenu::ShowPanel)("HidePanel", &MainMenu::HidePanel);
}

void MainMenu::Awake() {
  GrantFirstRun();
  GameSettingsPanel::ApplyStored();
}

void MainMenu::GrantFirstRun() {
  // A missing key reads as 0, which is how a first run is recognised.
  if (engine::PlayerPrefs::GetInt(Constants::FirstTimeCheckKey, 0) == 1) return;
  if (SuppliesPlayerPrefKeys.size() != AmountofFreeSupplies.size())
    engine::Log::Error("[{}] MainMenu: {} supply keys but {} amounts; the keys without an amount get nothing", objectName(),
                       SuppliesPlayerPrefKeys.size(), AmountofFreeSupplies.size());
  // Stops at the shorter list: 4 keys with 3 amounts grant the first 3, and surplus amounts are
  // ignored too.
  for (size_t j = 0; j < SuppliesPlayerPrefKeys.size() && j < AmountofFreeSupplies.size(); ++j) {
    const std::string& key = SuppliesPlayerPrefKeys[j];
    // Coins go through Progress with a reason attached; the other supplies are written straight to
    // the preferences.
    if (key == Constants::CoinsKey) Progress::SetCoins(AmountofFreeSupplies[j], "first run");
    else engine::PlayerPrefs::SetInt(key, AmountofFreeSupplies[j]);
  }
  // Car numbers start at 0, so a value of 3 grants cars 0, 1 and 2, and 0 grants none.
  for (int n = 0; n < NumberOfFreeCharacters; ++n) Progress::SetOwned(n, "first run");
  // Last: a run killed during the grant grants it again next time, never half of it for good.
  engine::PlayerPrefs::SetInt(Constants::FirstTimeCheckKey, 1);
}

void MainMenu::Start() {
  // Hiding has to come first; the other way round the banner just asked for would be taken down
  // again.
  AdService::Get().HideBanner();
  AdService::Get().ShowBanner(BannerPosition::Top, BannerType::Standard);
  // Written whatever the keys held before. With 8 stored, RefreshLocks opens levels 1 to 8 and
  // keeps level 9 and later ones locked.
  engine::PlayerPrefs::SetInt(Constants::Mode1UnlockedLevels, kUnlockedLevels);
  engine::PlayerPrefs::SetInt(Constants::Mode2UnlockedLevels, kUnlockedLevels);
}

void MainMenu::Btn_Play() {
  SceneFlow::Click();
  SceneFlow::LoadThroughLoading(Constants::CharacterSelectionScene);
}

void MainMenu::Btn_Me() {
  SceneFlow::Click();
  // The same scene as Btn_Play, but without the loading screen in between.
  SceneFlow::LoadDirectly(Constants::CharacterSelectionScene);
}

void MainMenu::Btn_MoreFun() {
  SceneFlow::Click();
  engine::Application::OpenURL(Constants::AccountLink);
}

void MainMenu::Btn_PrivacyPolicy() {
  SceneFlow::Click();
  engine::Application::OpenURL(Constants::PrivacyPolicyLink);
}

void MainMenu::Btn_RateUs() {
  SceneFlow::Click();
  engine::Application::OpenURL(Constants::ThisGameLink);
}

void MainMenu::Btn_Quit() {
  SceneFlow::Click();
  engine::Application::Quit();
}

// Only the stored setting changes here, and no click is played.
void MainMenu::Btn_Mute() { engine::PlayerPrefs::SetInt(Constants::SoundKey, 0); }

void MainMenu::Btn_UnMute() {
  SceneFlow::Click();  // heard only when the effects were already on
  engine::PlayerPrefs::SetInt(Constants::SoundKey, 1);
}

void MainMenu::Btn_TestTrack() {
  SceneFlow::Click();
  // The scene name is a reflected field, so it can differ from the default in the header; the same
  // holds for CrashTestScene.
  SceneFlow::LoadThroughLoading(TestTrackScene);
}

void MainMenu::Btn_CrashTest() {
  SceneFlow::Click();
  SceneFlow::LoadThroughLoading(CrashTestScene);
}

// The panel comes from the caller, so one pair of methods serves any number of panels.
void MainMenu::ShowPanel(engine::GameObject* panel) { SceneFlow::SetPanel(panel, true); }

void MainMenu::HidePanel(engine::GameObject* panel) { SceneFlow::SetPanel(panel, false); }

}  // namespace game
