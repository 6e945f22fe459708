#pragma once
// The main menu: play, the garage, settings (sound, music, quality, frame rate, units, controls
// card), more games, privacy policy, rate us, the test tracks and quit.
//
// When it wakes on the very first run it grants the first-run supplies (each key of
// SuppliesPlayerPrefKeys gets the amount at the same position of AmountofFreeSupplies) and cars 0 to
// NumberOfFreeCharacters − 1, then marks the grant done ("First Time" = 1); later runs grant nothing,
// whatever the keys hold. Each time it starts it asks for the top banner and stores 8 unlocked levels
// for both modes.
//
// Every button plays the click first (Btn_Mute, which turns the effects off, does not).

#include <string>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class MainMenu : public engine::Component {
 public:
  int NumberOfFreeCharacters = 0;
  std::vector<std::string> SuppliesPlayerPrefKeys;
  std::vector<int> AmountofFreeSupplies;  ///< one per key, same order
  std::string TestTrackScene = "Sandbox";   ///< the free-driving scene of the test-track entry
  std::string CrashTestScene = "CrashTest";

  /// The number of unlocked levels stored for both modes at every start.
  static constexpr int kUnlockedLevels = 8;

  void Awake() override;
  void Start() override;

  void Btn_Play();
  void Btn_Me();
  void Btn_MoreFun();
  void Btn_PrivacyPolicy();
  void Btn_RateUs();
  void Btn_Quit();
  void Btn_Mute();
  void Btn_UnMute();
  void Btn_TestTrack();
  void Btn_CrashTest();
  void ShowPanel(engine::GameObject* panel);
  void HidePanel(engine::GameObject* panel);

  /// The grant of the first run (public for tests; Awake calls it).
  void GrantFirstRun();

  static void Reflect(engine::Fields<MainMenu>& f);
  static void ReflectMethods(engine::Methods<MainMenu>& m);
};

}  // namespace game
