// The driving scene's controller: the player's car and player object, switching, repair, time scale.
#include <gtest/gtest.h>

#include "control/UserInput.h"
#include "core/GameController.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "support/Fixture.h"
#include "vehicles/CarController.h"

namespace {

// Runs the controller with real cars but a small player template: the test data folder is searched
// before the game's assets, so its settings win. The helpers place named cars and start a
// controller with a given list.
class GameControllerTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    runtime = std::make_unique<engine::Runtime>();
    // Test settings first (a small player template), then the game's own assets (the cars).
    assets = &engine::Assets::Install(*runtime, crumple_test::TestData("gc"),
                                      {CRUMPLE_SOURCE_ASSETS, engine::Assets::DefaultGeneratedRoot()});
    engine::PlayerPrefs::Use(engine::PrefsStore::InMemory());
    auto* floor = engine::GameObject::Create("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->setSize({400, 1, 400});
  }
  void TearDown() override {
    // The runtime goes first, so that objects being destroyed still find the store open.
    runtime.reset();
    engine::PlayerPrefs::Close();
  }
  kit::CarController* Car(const char* templatePath, const std::string& name, engine::Vector3 pos) {
    std::string error;
    engine::GameObject* t = assets->Template(templatePath, error);
    EXPECT_TRUE(t) << error;
    auto* car = engine::Instantiate(*t->GetComponent<kit::CarController>(), pos, engine::Quat::identity);
    // The name matters to the tests, because the player object is named after its car, as in
    // "PlayerController_B".
    car->gameObject().setName(name);
    return car;
  }
  kit::GameController* Controller(std::vector<kit::CarController*> authored = {}) {
    auto* go = engine::GameObject::Create("GameController");
    // The object stays inactive while the list is filled, so the controller does not wake before
    // its cars are in place.
    go->SetActive(false);
    auto* gc = go->AddComponent<kit::GameController>();
    for (auto* c : authored) gc->AllCars.emplace_back(c);
    go->SetActive(true);
    Step();  // Start
    return gc;
  }
};

TEST_F(GameControllerTest, BindsThePlayerToTheStoredCarAndSwitchesInOrder) {
  auto* a = Car("cars/hatchback", "A", {-6, 0.05f, 0});
  auto* b = Car("cars/coupe", "B", {0, 0.05f, 0});
  auto* c = Car("cars/hatchback", "C", {6, 0.05f, 0});
  // The stored number is a zero-based index into the list, so 1 selects B.
  engine::PlayerPrefs::SetInt("Selected Character", 1);
  kit::GameController* gc = Controller({a, b, c});
  EXPECT_EQ(kit::GameController::instance.get(), gc);
  ASSERT_EQ(gc->PlayerCar1.get(), b);
  ASSERT_TRUE(gc->Player1);
  EXPECT_EQ(gc->Player1->gameObject().name(), "PlayerController_B");
  EXPECT_EQ(b->CarControl(), gc->Player1->gameObject().GetComponentInChildren<kit::UserInput>()) << "the input drives it";
  EXPECT_EQ(gc->AllVehicles.size(), 3u);
  EXPECT_EQ(gc->VehiclePrefabs.size(), 3u);
  // A weak handle: it reads empty once the object is destroyed, which is how the test sees the old
  // player go.
  engine::Ref<engine::GameObject> firstPlayer(&gc->Player1->gameObject());
  // From index 1 the first switch gives C at index 2, and the second wraps round to A at index 0.
  // Both take effect without a frame, but the old player object needs the Step below to disappear.
  gc->SetNextCar();
  EXPECT_EQ(gc->PlayerCar1.get(), c);
  gc->SetNextCar();
  EXPECT_EQ(gc->PlayerCar1.get(), a);
  Step();
  EXPECT_FALSE(firstPlayer) << "a new player object for another car";
  EXPECT_EQ(gc->Player1->gameObject().name(), "PlayerController_A");
}

TEST_F(GameControllerTest, AStoredSelectionOutsideTheListFallsBackToTheFirstCarAndSaysSo) {
  auto* a = Car("cars/hatchback", "A", {0, 0.05f, 0});
  engine::PlayerPrefs::SetInt("Selected Character", 7);
  // Has to exist before the controller starts, since the error is logged while it picks its car.
  engine::LogCapture capture;
  kit::GameController* gc = Controller({a});
  EXPECT_EQ(gc->PlayerCar1.get(), a);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"Selected Character\" = 7"));
}

TEST_F(GameControllerTest, RepairPutsAFreshCarTwoUnitsAboveTheOldOneWithItsOrientation) {
  auto* a = Car("cars/hatchback", "A", {3, 0.05f, 4});
  kit::GameController* gc = Controller({a});
  // No frame runs between this pose and the repair, so physics cannot move the car and the
  // positions can be compared directly: 1.2 becomes 3.2.
  a->transform().SetPositionAndRotation({3, 1.2f, 4}, engine::Quat::Euler(0, 40, 180));  // on its roof
  engine::Vector3 oldPos = a->transform().position();
  engine::Quaternion oldRot = a->transform().rotation();
  engine::Ref<kit::CarController> old(a);
  gc->TryResetCar();
  kit::CarController* fresh = gc->PlayerCar1.get();
  ASSERT_NE(fresh, a);
  EXPECT_TRUE(engine::Vec3::Equal(fresh->transform().position(), oldPos + engine::Vector3(0, 2, 0)));
  // A quaternion and its negative describe the same rotation, so either sign is accepted.
  EXPECT_TRUE(engine::Quat::Equal(fresh->transform().rotation(), oldRot) || engine::Quat::Equal(fresh->transform().rotation(), -oldRot));
  EXPECT_EQ(gc->AllCars[0].get(), fresh);
  EXPECT_EQ(gc->AllVehicles[0].get(), fresh);
  EXPECT_EQ(fresh->CurrentGear(), 0);
  Step();
  EXPECT_FALSE(old) << "the damaged car is gone";
  // The player's name follows the new car, which does not inherit the name A that the test gave to
  // the old one.
  EXPECT_EQ(gc->Player1->gameObject().name(), "PlayerController_Hatchback");
}

TEST_F(GameControllerTest, WithoutCarsOrStartPositionsTheFirstTemplateSpawnsAtTheOrigin) {
  kit::GameController* gc = Controller();
  ASSERT_TRUE(gc->PlayerCar1);
  EXPECT_TRUE(engine::Vec3::Equal(gc->PlayerCar1->transform().position(), {0, 0, 0}));
  EXPECT_EQ(gc->PlayerCar1->VehicleName, "Hatchback");
  EXPECT_TRUE(gc->AllCars.empty());
  gc->SetNextCar();  // no car to switch to: nothing happens
  // Repair works even for a car that is not in AllCars. It is checked before any frame runs, so
  // gravity has not yet pulled the new car down from y = 2.
  gc->TryResetCar();
  EXPECT_TRUE(engine::Vec3::Equal(gc->PlayerCar1->transform().position(), {0, 2, 0}));
}

TEST_F(GameControllerTest, TimeScaleStaysWithinItsLimitsAndShowsOnlyAwayFromOne) {
  auto* textObject = engine::GameObject::Create("TimeScale");
  auto* text = textObject->AddComponent<engine::ui::Text>();
  auto* go = engine::GameObject::Create("GameController");
  // Built by hand and not through Controller(), because the text must be assigned before the
  // controller wakes.
  go->SetActive(false);
  auto* gc = go->AddComponent<kit::GameController>();
  gc->TimeScaleText = text;
  go->SetActive(true);
  Step();
  EXPECT_FALSE(textObject->activeSelf());
  // Fifteen steps of 0.1 from 1 would reach 2.5, but the scale stops at 2.
  for (int i = 0; i < 15; ++i) gc->ChangeTimeScale(0.1f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2.f);
  EXPECT_TRUE(textObject->activeSelf());
  EXPECT_EQ(text->text, "Time scale: 2");
  // Thirty steps down from 2 would reach -1. The lower limit of 0.1 keeps time from stopping or
  // going negative.
  for (int i = 0; i < 30; ++i) gc->ChangeTimeScale(-0.1f);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f);
  // Nine steps of 0.1 added to 0.1 need not give exactly 1 in floating point, so the text must
  // hide within a small tolerance.
  for (int i = 0; i < 9; ++i) gc->ChangeTimeScale(0.1f);
  EXPECT_NEAR(engine::Time::timeScale(), 1.f, 1e-5);
  EXPECT_FALSE(textObject->activeSelf()) << "hidden at (about) 1";
}

}  // namespace
