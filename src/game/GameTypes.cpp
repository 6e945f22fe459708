/*
 * Fills the engine's registry with the game's types, pairing each with a string name. One function
 * runs the whole sequence: the kit's types first, then the menu, promotion and level types, some
 * of them through registration functions of their own. The types listed here are components except
 * for AdSettings, which goes in as a resource.
 */
#include "game/GameTypes.h"

#include "core/KitTypes.h"
#include "engine/assets/Registry.h"
#include "game/levels/Arrow.h"
#include "game/levels/CarCollider.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/ChildCountHandler.h"
#include "game/levels/FollowPlayerCar.h"
#include "game/levels/GameManager.h"
#include "game/levels/InstatantiateLevels.h"
#include "game/levels/InstructionsDisplay.h"
#include "game/levels/LevelDriver.h"
#include "game/levels/LevelInstructions.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelRoute.h"
#include "game/levels/LevelStateHandler.h"
#include "game/levels/MoveRB.h"
#include "game/levels/ParkingPoint.h"
#include "game/levels/PlayableArea.h"
#include "game/levels/RandomAnimationSelector.h"
#include "game/levels/Rider.h"
#include "game/levels/SpawnPoint.h"
#include "game/levels/TimeManager.h"
#include "game/levels/checkpointrotator.h"
#include "game/levels/levelcomplete.h"
#include "game/levels/offcutseen.h"
#include "game/levels/ongameobject.h"
#include "game/levels/three.h"
#include "game/levels/threetwoone.h"
#include "game/menus/AdOverlay.h"
#include "game/menus/AdSettings.h"
#include "game/menus/AdsInitializer.h"
#include "game/menus/AdsTest.h"
#include "game/menus/MenuTypes.h"
#include "game/menus/MobileLayout.h"
#include "game/menus/SoundManager.h"
#include "game/menus/UIElementTweener.h"
#include "game/promotion/PromotionTypes.h"

namespace game {

// A new component needs both its header above and an entry here or in one of the functions called
// below. Each string repeats the C++ type name exactly, including odd spellings such as
// "InstatantiateLevels" and lower-case names such as "three". Renaming a class therefore does not
// rename its entry; the string has to be changed separately, and whatever looks the type up by the
// old name with it.
void RegisterGameTypes() {
  kit::RegisterKitTypes();
  engine::Registry::Get().Component<UIElementTweener>("UIElementTweener");
  // Each call returns an object that accepts the next one, so components and resources can share a
  // chain.
  engine::Registry::Get()
      .Component<SoundManager>("SoundManager")
      .Component<AdOverlay>("AdOverlay")
      .Component<AdsInitializer>("AdsInitializer")
      .Component<AdsTest>("AdsTest")
      .Component<MobileLayout>("MobileLayout")
      .Resource<AdSettings>("AdSettings");
  // Promotion types keep their own list; add new ones there.
  RegisterPromotionTypes();
  // Levels and missions.
  engine::Registry::Get()
      .Component<GameManager>("GameManager")
      .Component<LevelManager>("LevelManager")
      .Component<TimeManager>("TimeManager")
      .Component<InstatantiateLevels>("InstatantiateLevels")
      .Component<SpawnPoint>("SpawnPoint")
      .Component<LevelStateHandler>("LevelStateHandler")
      .Component<LevelInstructions>("LevelInstructions")
      .Component<InstructionsDisplay>("InstructionsDisplay")
      .Component<CheckPoint>("CheckPoint")
      .Component<Arrow>("Arrow")
      .Component<checkpointrotator>("checkpointrotator")
      .Component<ParkingPoint>("ParkingPoint")
      .Component<CarCollider>("CarCollider")
      .Component<levelcomplete>("levelcomplete")
      .Component<PlayableArea>("PlayableArea")
      .Component<FollowPlayerCar>("FollowPlayerCar")
      .Component<LevelRoute>("LevelRoute")
      .Component<RoutePoint>("RoutePoint")
      .Component<three>("three")
      .Component<threetwoone>("threetwoone")
      .Component<offcutseen>("offcutseen")
      .Component<ongameobject>("ongameobject")
      .Component<MoveRB>("MoveRB")
      .Component<RandomAnimationSelector>("RandomAnimationSelector")
      .Component<ChildCountHandler>("ChildCountHandler");
  // Goes through the driver's own function and not the component chain above.
  LevelDriver::Register();  // the drive timeline's "autopilot"
  RegisterMenuTypes();
  // Registered by itself, after the menu types.
  engine::Registry::Get().Component<Rider>("Rider");
}

}  // namespace game
