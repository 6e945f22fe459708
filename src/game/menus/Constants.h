#pragma once
// The names the game's scripts agree on: persistent keys, tags, clip names, scene names, labels and
// links; and the three values that carry the player's choices from scene to scene for the life of the
// process.

#include <string>

namespace game {

struct Constants {
  // Chosen on the level-selection screen; start at 1, 1 and "Main Menu" with each process.
  static inline int CurrentMode = 1;   ///< 1 or 2; in mode 1 collisions cost health points
  static inline int CurrentLevel = 1;  ///< zero-based level index (the level shown is CurrentLevel + 1)
  static inline std::string SceneToLoad = "Main Menu";

  // Keys of the persistent store (all hold integers).
  static inline const std::string SelectedCharacterKey = "Selected Character";
  static inline const std::string CoinsKey = "Coins";
  static inline const std::string PurchasedCharacterKey = "Purchased Character";  ///< + car index in decimal
  static inline const std::string FirstTimeCheckKey = "First Time";
  static inline const std::string SoundKey = "Sound";
  static inline const std::string MusicKey = "Music";
  static inline const std::string Mode1UnlockedLevels = "Mode1Levels";
  static inline const std::string Mode2UnlockedLevels = "Mode2Levels";
  static inline const std::string LevelNumberKey = "LevelNumber";

  // Object tags.
  static inline const std::string PlayerTag = "Player";
  static inline const std::string ArrowTargetTag = "Target";

  // Clip names.
  static inline const std::string OpenDoorAnimation = "Open Door";
  static inline const std::string CloseDoorAnimation = "Close Door";
  static inline const std::string HealthPointAnimation = "Health Point";

  // Scene names.
  static inline const std::string MainMenuScene = "Main Menu";
  static inline const std::string CharacterSelectionScene = "Character Selection";
  static inline const std::string LevelSelectionScene = "Level Selection";
  static inline const std::string LoadingScene = "Loading";
  static inline const std::string GameScene = "Gameplay";  ///< + mode number: Gameplay1, Gameplay2

  // Labels of the car-selection button.
  static inline const std::string SelectedTextMeassage = "Selected";
  static inline const std::string UnSelectedTextMeassage = "Select";

  // Links opened in the desktop's browser.
  static inline const std::string AccountLink = "https://crumple.games/more";
  static inline const std::string PrivacyPolicyLink = "https://crumple.games/privacy";
  static inline const std::string ThisGameLink = "https://crumple.games/crumple";

  /// The ownership key of car `index` ("Purchased Character0" for the first).
  static std::string PurchasedKey(int index) { return PurchasedCharacterKey + std::to_string(index); }
  /// The gameplay scene of a mode ("Gameplay1").
  static std::string GameSceneOf(int mode) { return GameScene + std::to_string(mode); }
};

}  // namespace game
