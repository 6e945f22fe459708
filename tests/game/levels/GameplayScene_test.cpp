// The gameplay frame with the real cars (scene LevelsFixture): the selected car is placed at the spawn
// point and driven by the player object, the driving display is handed over, the level runs, and a
// lost wheel fails the level five seconds later, after which a completion changes nothing.
#include "control/InitializePlayer.h"
#include "core/GameController.h"
#include "engine/scene/Find.h"
#include "game/levels/LevelScene.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

using game::Constants;
using game::FailReason;

namespace {

// Loads scenes from the source assets and checks how the car, the level and the player object are
// joined at start, how a lost wheel ends a level, and how a fallen car is recovered. Open writes
// the chosen mode, level and car first, loads the scene, and runs one step before it takes the
// game manager. The tests then act on the car through the kit's controller and read the outcome
// from Run() and the panels.
class GameplaySceneTest : public crumple_test::LevelTest {
 protected:
  std::string AssetRoot() const override { return CRUMPLE_SOURCE_ASSETS; }
  // The level is one-based here and stored zero-based, so level 1 becomes CurrentLevel 0;
  // selectedCar is already an index from 0.
  void Open(int mode, int level, int selectedCar) {
    Constants::CurrentMode = mode;
    Constants::CurrentLevel = level - 1;
    // The choice has to be stored before the load, because the scene picks its car while it
    // starts.
    engine::PlayerPrefs::SetInt(Constants::SelectedCharacterKey, selectedCar);
    std::string error;
    ASSERT_TRUE(runtime->LoadSceneNow("LevelsFixture", &error)) << error;
    Step();
    gm = game::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
  }
};

TEST_F(GameplaySceneTest, TheSelectedCarStartsAtTheSpawnPointWithThePlayerBoundToIt) {
  Open(1, 1, 2);
  auto* gc = kit::GameController::instance.get();
  ASSERT_NE(gc, nullptr);
  kit::CarController* car = gc->PlayerCar1.get();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->objectName(), "Pickup") << "car index 2 of the holder";
  EXPECT_EQ(gm->SelectedCharacter.get(), &car->transform());
  EXPECT_TRUE(car->gameObject().isLive());
  // Being a child of the spawn point ties the car to the level's root: it goes inactive when the
  // level does.
  EXPECT_EQ(car->transform().parent()->gameObject().name(), "Spawn");
  ASSERT_TRUE(gc->Player1);
  EXPECT_EQ(gc->Player1->gameObject().name(), "PlayerController_Pickup");
  ASSERT_TRUE(gm->racemeter) << "the driving display, tagged Race";
  EXPECT_EQ(gm->racemeter->name(), "CarDisplay");
  EXPECT_TRUE(engine::GameObject::Find("Gameplay/LevelUI/InstructionsPanel")->activeSelf());
  auto text = [](const char* path) { return engine::GameObject::Find(path)->GetComponent<engine::ui::Text>()->text; };
  EXPECT_EQ(text("Gameplay/LevelUI/InstructionsPanel/Card/Title"), "LEVEL 1");
  EXPECT_EQ(text("Gameplay/LevelUI/InstructionsPanel/Card/Mode"), "GATE RUN") << "the level's title";
  EXPECT_EQ(text("Gameplay/LevelUI/InstructionsPanel/Card/Goal"), "Drive through the three gates, then cross the finish.");
  ASSERT_TRUE(game::Arrow::Instance && game::Arrow::Instance->Target);
  EXPECT_EQ(game::Arrow::Instance->Target->gameObject().name(), "Gate1");
  for (const char* other : {"Hatchback", "Coupe", "Muscle"})
    EXPECT_FALSE(engine::GameObject::Find("Gameplay/CharacterHolder")->transform().Find(other)->gameObject().activeSelf()) << other;
}

TEST_F(GameplaySceneTest, ALostWheelFailsTheLevelFiveSecondsLaterAndBlocksCompletion) {
  // Mode 2 takes no health for collisions, so a failure here can be put down to the wheel.
  Open(2, 1, 0);
  gm->StartGame();
  kit::CarController* car = kit::GameController::instance->PlayerCar1.get();
  ASSERT_NE(car, nullptr);
  Seconds(0.5f);
  kit::Wheel* wheel = car->Wheels.front().get();
  ASSERT_NE(wheel, nullptr);
  // Stops as soon as the wheel has no health left; the limit of 20 hits keeps a wheel that takes
  // no damage from looping for ever, and the assertion after it reports that case.
  for (int i = 0; i < 20 && wheel->Health > 0.f; ++i) wheel->SetDamage(100.f);
  ASSERT_LE(wheel->Health, 0.f);
  // 4.9 s is 245 steps and the next 0.2 s adds 10, so the two checks stand on either side of the
  // 250 steps that make five seconds.
  Seconds(4.9f);
  EXPECT_EQ(Run().result, "") << "not yet";
  Seconds(0.2f);
  EXPECT_EQ(Run().result, "failed");
  EXPECT_EQ(Run().reason, FailReason::Wheel);
  EXPECT_TRUE(gm->game_0ver);
  gm->LevelComplete();
  EXPECT_EQ(Run().result, "failed") << "game_0ver turns a later completion into nothing";
  // The store began without coins, so 0 shows that the blocked completion paid nothing.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0), 0);
  Seconds(1.6f);
  EXPECT_TRUE(engine::GameObject::Find("Gameplay/LevelUI/LevelFailPanel")->activeSelf());
  EXPECT_EQ(engine::GameObject::Find("Gameplay/LevelUI/LevelFailPanel/Card/Reason")->GetComponent<engine::ui::Text>()->text,
            "You lost a wheel.");
}

}  // namespace

namespace {

// The scene is loaded without Open, so gm stays null in this test and must not be used.
TEST_F(GameplaySceneTest, OutsideALevelACarThatFallsOffThePlayableAreaIsPutBackAtTheStart) {
  std::string error;
  ASSERT_TRUE(runtime->LoadSceneNow("Sandbox", &error)) << error;
  Step();
  auto* gc = kit::GameController::instance.get();
  ASSERT_TRUE(gc && gc->PlayerCar1 && !gc->StartPositions.empty());
  kit::CarController* car = gc->PlayerCar1.get();
  // Both the place and the attitude are wrong: a roll of 170 degrees gives an up vector whose dot
  // product with world up is about -0.98, while 0.99 below allows a tilt of roughly 8 degrees.
  car->transform().SetPositionAndRotation({30, -40, 500}, engine::Quat::Euler(0, 0, 170));
  Steps(2);
  const engine::Vector3 start = gc->StartPositions[0]->position();
  EXPECT_LT(glm::length(car->transform().position() - start), 1.f) << "back on the start grid";
  EXPECT_GT(glm::dot(car->transform().up(), engine::Vec3::up), 0.99f) << "upright";
}

}  // namespace
