// The player's input on a real car with the shipped touch controls: the named axes (throttle and
// brake from one axis, smoothed steering), the touch hold buttons merged in (left wins over right),
// camera drags that start only off the controls, and the tap buttons (reset, trailer, lights,
// indicators, hazards) wired for the bound car and removed again when the input goes away.
#include "camera/CameraController.h"
#include "control/InitializePlayer.h"
#include "control/MobileUI.h"
#include "control/UserInput.h"
#include "engine/assets/Instantiate.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "core/GameController.h"
#include "effects/CarLighting.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"
#include "vehicles/CarController.h"

using namespace engine;
using kit::MobileUI;

namespace {

// Binds a UserInput to a real hatchback on a floor, with the shipped touch panel on screen, and
// lets the tests act through fingers, scripted axes or direct button presses. Its SetUp replaces
// the base one instead of extending it, because the panel and car come from the game's assets and
// the axes from input.json.
class UserInputTest : public crumple_test::UiTest {
 protected:
  void SetUp() override {
    runtime = std::make_unique<Runtime>();
    assets = &Assets::Install(*runtime, CRUMPLE_SOURCE_ASSETS, {Assets::DefaultGeneratedRoot()});
    Screen::SetSize(1280, 720);
    std::string error;
    input = InputSystem::Install(*runtime, std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", error, {false, false});
    ASSERT_NE(input, nullptr) << error;
    ui = &ui::UISystem::Install(*runtime);  // after input, as the game does: it routes this frame's touches
    // Must come before the panel is instantiated below: on a desktop platform the panel hides
    // itself and its hold buttons answer false.
    Application::SetMobilePlatform(true);

    auto* floor = GameObject::Create("Floor");
    // The box is one unit high and centred at -0.5, so its top lies at y = 0 and the car, placed
    // at 0.05, starts just above it.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->setSize({200, 1, 200});
    GameObject* t = assets->Template("cars/hatchback", error);
    ASSERT_TRUE(t) << error;
    car = Instantiate(*t->GetComponent<kit::CarController>(), Vector3(0, 0.05f, 0), Quat::identity);
    GameObject* panel = assets->Template("ui/MobileControls", error);
    ASSERT_TRUE(panel) << error;
    Instantiate(*panel);
    player = GameObject::Create("Player")->AddComponent<kit::UserInput>();
    player->Initialize(car);
    Step();
    ASSERT_NE(MobileUI::Instance(), nullptr);
  }
  void TearDown() override {
    // The platform flag is static and not part of the runtime, so it is put back for the tests
    // that follow.
    Application::SetMobilePlatform(false);
    UiTest::TearDown();
  }

  /// The screen centre of a widget.
  static Vector2 Centre(ui::Button* b) {
    // Corners 0 and 2 are diagonally opposite, so their mean is the centre whatever the button's
    // pivot and anchors are.
    auto c = b->GetComponent<ui::RectTransform>()->GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  // One finger event followed by one frame, in which the UI routes the touch and the player reads
  // the result. Calling it again with the same id and `down` still true moves that finger.
  void Finger(int id, Vector2 at, bool down) {
    input->InjectFinger(id, at, down);
    Step();
  }

  InputSystem* input = nullptr;
  kit::CarController* car = nullptr;
  kit::UserInput* player = nullptr;
};

TEST_F(UserInputTest, OneAxisGivesThrottleOrBrakeAndSteeringIsSmoothed) {
  // The sign of the one axis picks the pedal: -0.6 gives 0.6 of brake and no throttle, while 0.25
  // further down gives throttle and no brake.
  input->SetScriptedAxis("Vertical", -0.6f);
  input->SetScriptedAxis("Horizontal", 1.f);
  Step();
  EXPECT_FLOAT_EQ(player->Acceleration(), 0.f);
  EXPECT_FLOAT_EQ(player->BrakeReverse(), 0.6f);
  EXPECT_FLOAT_EQ(player->Horizontal(), 0.f) << "steering follows the previous frame's input";
  // Steering starts a frame late and then moves by 0.2 a frame: 0 after the first frame, 0.8 after
  // four more and 1 after the sixth.
  Steps(4);
  EXPECT_NEAR(player->Horizontal(), 0.8f, 1e-5f);
  Step();
  EXPECT_FLOAT_EQ(player->Horizontal(), 1.f) << "full lock 0.1 s after the input";
  input->SetScriptedAxis("Vertical", 0.25f);
  Step();
  EXPECT_FLOAT_EQ(player->Acceleration(), 0.25f);
  EXPECT_FLOAT_EQ(player->BrakeReverse(), 0.f);
}

TEST_F(UserInputTest, TouchButtonsDriveTheCarAndLeftWins) {
  MobileUI* m = MobileUI::Instance();
  Finger(1, Centre(m->LeftButton.get()), true);
  Finger(2, Centre(m->RightButton.get()), true);
  Step();
  EXPECT_FLOAT_EQ(player->TargetHorizontal, -1.f) << "both held: left";
  Finger(1, Centre(m->LeftButton.get()), false);
  Step();
  EXPECT_FLOAT_EQ(player->TargetHorizontal, 1.f);
  Finger(2, Centre(m->RightButton.get()), false);
  Finger(3, Centre(m->AccelerometrButton.get()), true);
  Finger(4, Centre(m->HandBrakeButton.get()), true);
  Finger(5, Centre(m->BoostButton.get()), true);
  EXPECT_FLOAT_EQ(player->Acceleration(), 1.f);
  EXPECT_TRUE(player->HandBrake());
  EXPECT_TRUE(player->Boost());
  EXPECT_FALSE(player->ManualCameraRotation) << "fingers on controls never drag the view";
  // These lifts get no frame of their own, so they arrive together with the brake press in the
  // next Finger call. They also happen away from the buttons, at (0, 0), and must still release
  // them.
  for (int id : {3, 4, 5}) input->InjectFinger(id, {0, 0}, false);
  Finger(6, Centre(m->BrakeButton.get()), true);
  EXPECT_FLOAT_EQ(player->Acceleration(), 0.f);
  EXPECT_FLOAT_EQ(player->BrakeReverse(), 1.f);
  EXPECT_FALSE(player->HandBrake());
}

TEST_F(UserInputTest, ADragThatStartsOffTheControlsTurnsTheViewUntilItLifts) {
  Vector2 open{640, 420};  // the middle of the screen: road, no controls
  // A touch turns the view only if it begins off the controls, so the test stops here if the
  // panel's layout ever covers this point.
  ASSERT_FALSE(ui::EventSystem::IsPointerOverUI(open));
  Finger(7, open, true);
  EXPECT_TRUE(player->ManualCameraRotation);
  Finger(7, open + Vector2(30, -10), true);
  // ViewDelta is the finger's movement since the frame before: from (640, 420) to (670, 410) it is
  // (30, -10).
  EXPECT_FLOAT_EQ(player->ViewDelta.x, 30.f);
  EXPECT_FLOAT_EQ(player->ViewDelta.y, -10.f);
  Finger(7, open + Vector2(30, -10), false);
  Step();
  EXPECT_FALSE(player->ManualCameraRotation);
}

TEST_F(UserInputTest, TapButtonsActOnTheBoundCarUntilTheInputGoes) {
  MobileUI* m = MobileUI::Instance();
  ASSERT_TRUE(m->ResetCarButton && m->TrailerButton);
  int resets = 0;
  car->ResetVehicleAction.Add([&] { ++resets; });
  m->ResetCarButton->Press();
  EXPECT_EQ(resets, 1);
  // Destroying the player must unhook its listeners. The frame that follows lets the destruction
  // finish before the buttons are pressed again.
  Object::Destroy(&player->gameObject());
  Step();
  m->ResetCarButton->Press();
  m->TrailerButton->Press();  // must not reach a destroyed input
  EXPECT_EQ(resets, 1);
}

TEST_F(UserInputTest, LightButtonsSwitchTheBoundCarsLampsUntilTheInputGoes) {
  MobileUI* m = MobileUI::Instance();
  auto* lights = car->GetComponent<kit::CarLighting>();
  ASSERT_TRUE(lights && m->LightsButton && m->LeftTurnButton && m->RightTurnButton && m->AlarmButton);
  ASSERT_EQ(player->CarLighting.get(), lights);
  m->LightsButton->Press();
  EXPECT_TRUE(lights->MainLightsIsOn);
  struct Tap {
    ui::Button* button;
    kit::TurnsStates state;
  };
  // Nothing is switched off between the taps, so each button replaces the state left by the one
  // before. The loop ends on Alarm, which is why one more press of that button gives Off.
  for (auto [button, state] : {Tap{m->LeftTurnButton.get(), kit::TurnsStates::Left},
                               Tap{m->RightTurnButton.get(), kit::TurnsStates::Right},
                               Tap{m->AlarmButton.get(), kit::TurnsStates::Alarm}}) {
    button->Press();
    EXPECT_EQ(lights->CurrentTurnsState, state);
  }
  m->AlarmButton->Press();
  EXPECT_EQ(lights->CurrentTurnsState, kit::TurnsStates::Off) << "the same button again ends the blinking";
  Object::Destroy(&player->gameObject());
  Step();
  for (ui::Button* b : {m->LightsButton.get(), m->LeftTurnButton.get(), m->RightTurnButton.get(), m->AlarmButton.get()}) {
    EXPECT_EQ(b->onClick.ListenerCount(), 0u);
    b->Press();
  }
  // The lamps keep the state they had when the input went. Had the turn buttons still been wired,
  // the presses above would have ended on Alarm, as in the first loop.
  EXPECT_TRUE(lights->MainLightsIsOn);
  EXPECT_EQ(lights->CurrentTurnsState, kit::TurnsStates::Off);
}

}  // namespace

namespace {

// The rest of the panel's tap buttons belong to the game controller and the player's camera; each
// follows the player object that the controller makes and lets go when it goes.
TEST_F(UserInputTest, ThePanelSwitchesViewsAndCarsThroughTheCameraAndTheGameController) {
  // The game controller reads the stored car selection, so it gets an empty store in memory.
  PlayerPrefs::Use(PrefsStore::InMemory());
  // The fixture's own player goes first, or its listeners would be counted along with those of the
  // player that the controller makes.
  Object::Destroy(&player->gameObject());
  std::string error;
  GameObject* t = assets->Template("cars/coupe", error);
  auto* second = Instantiate(*t->GetComponent<kit::CarController>(), Vector3(8, 0.05f, 0), Quat::identity);
  auto* gc = GameObject::Create("GameController")->AddComponent<kit::GameController>();
  Step();
  ASSERT_EQ(gc->PlayerCar1.get(), car);
  auto* cam = gc->Player1->GetComponentInChildren<kit::CameraController>();
  ASSERT_NE(cam, nullptr);
  MobileUI* m = MobileUI::Instance();
  int view = cam->ActivePresetIndex;
  m->ChangeViewButton->Press();
  EXPECT_NE(cam->ActivePresetIndex, view);

  m->SelectNextCarButton->Press();
  EXPECT_EQ(gc->PlayerCar1.get(), second);
  // The new car is set at once, but the old player's listeners are counted only after a frame,
  // when its object has gone. A count of 2 would mean that the old camera or input still listens.
  Step();
  EXPECT_EQ(m->ChangeViewButton->onClick.ListenerCount(), 1u) << "only the new player's camera listens";
  EXPECT_EQ(m->ResetCarButton->onClick.ListenerCount(), 1u) << "only the new player's input listens";
  Object::Destroy(&gc->gameObject());
  Step();
  EXPECT_EQ(m->SelectNextCarButton->onClick.ListenerCount(), 0u);
  EXPECT_EQ(m->RepairButton->onClick.ListenerCount(), 0u);
  EXPECT_EQ(m->RestartSceneButton->onClick.ListenerCount(), 0u);
  PlayerPrefs::Close();
}

}  // namespace
