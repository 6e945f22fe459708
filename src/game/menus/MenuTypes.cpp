/*
 * Ties the component classes of the menus, the showroom and the progress screens to the names that
 * data files use for them. It is a single chain of calls on the engine's shared registry, with one
 * link for each class and no state of its own.
 */
#include "game/menus/MenuTypes.h"

#include "engine/assets/Registry.h"
#include "game/menus/CarPager.h"
#include "game/menus/CarStatsView.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/CoinsEffect.h"
#include "game/menus/GameSettingsPanel.h"
#include "game/menus/GetInSequence.h"
#include "game/menus/LevelGrid.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/LevelsLocksHandler.h"
#include "game/menus/Loading.h"
#include "game/menus/MainMenu.h"
#include "game/menus/RewardCharacters.h"
#include "game/menus/RewardVideoHandler.h"
#include "game/menus/ShowPlayerPrefValues.h"
#include "game/menus/ShowSelectedCar.h"
#include "game/menus/ShowroomCar.h"
#include "game/menus/SplashScreen.h"
#include "game/menus/TurnPhoneCard.h"
#include "game/menus/Turntable.h"

namespace game {

void RegisterMenuTypes() {
  // The string is the key that data sees, separate from the C++ type: renaming a class needs only
  // the template argument changed, while changing the string breaks data that still uses the old
  // name. Each link names a concrete type, so adding one also takes its include above.
  engine::Registry::Get()
      .Component<SplashScreen>("SplashScreen")
      .Component<Loading>("Loading")
      .Component<MainMenu>("MainMenu")
      .Component<LevelSelection>("LevelSelection")
      .Component<LevelsLocksHandler>("LevelsLocksHandler")
      .Component<LevelGrid>("LevelGrid")
      .Component<CharacterSelection>("CharacterSelection")
      .Component<RewardCharacters>("RewardCharacters")
      .Component<CoinsEffect>("CoinsEffect")
      .Component<ShowPlayerPrefValues>("ShowPlayerPrefValues")
      .Component<ShowSelectedCar>("ShowSelectedCar")
      .Component<RewardVideoHandler>("RewardVideoHandler")
      .Component<ShowroomCar>("ShowroomCar")
      .Component<CarStatsView>("CarStatsView")
      .Component<Turntable>("Turntable")
      .Component<GetInSequence>("GetInSequence")
      .Component<CarPager>("CarPager")
      .Component<TurnPhoneCard>("TurnPhoneCard")
      .Component<GameSettingsPanel>("GameSettingsPanel");
}

}  // namespace game
