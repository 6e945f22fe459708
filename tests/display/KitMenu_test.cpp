// The kit menu and its switches: scene buttons, F1 help and Escape (toggling only when the build
// holds two scenes or more), the frame-rate cap and quality switches and their stored keys, and the
// fading world-space text.
#include <SDL.h>

#include "display/DisappearingText.h"
#include "display/Menu.h"
#include "display/QualitySwitch.h"
#include "display/TargetFrameSwitch.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using crumple_test::CanvasJson;

namespace {

class KitMenuTest : public crumple_test::UiTest {
 protected:
  // Calls RuntimeTest::SetUp and not UiTest::SetUp, because these tests assemble their own input:
  // SDL's event subsystem comes first, then an InputSystem fed by hand, then the UI system.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    RuntimeTest::SetUp();
    // An empty store in memory for each test, so stored choices neither leak between tests nor
    // touch the machine's real preferences.
    PlayerPrefs::Use(PrefsStore::InMemory());
    InputOptions o;
    // Pads plugged into the machine are left out, so input comes only from the events the test
    // feeds.
    o.gamepads = false;
    runtime->AddSystem(std::make_unique<InputSystem>(InputBindings{}, o));
    ui = &ui::UISystem::Install(*runtime);
  }
  // The platform flag, frame cap and quality level are static and outlive the runtime, so they are
  // put back by hand for the next test. The SDL subsystem goes last and balances the init in
  // SetUp.
  void TearDown() override {
    UiTest::TearDown();
    Application::SetMobilePlatform(false);
    Application::setTargetFrameRate(-1);
    QualitySettings::SetQualityLevel(2);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  /// Presses and releases a key before the next frame, then runs that frame.
  void Press(SDL_Scancode key) {
    // Both events arrive ahead of a single frame, so the menu has to notice a key that is already
    // up again when the frame runs.
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = key;
      ASSERT_TRUE(SdlInput::FeedEvent(e));
    }
    Step();
  }
  // Calls the handler directly, with no raycast or touch involved, so the switches need neither a
  // size nor a place on the screen.
  void Click(const char* path) {
    ui::PointerEventData e;
    if (auto* t = GameObject::Find(path)->GetComponent<kit::TargetFrameSwitch>()) t->OnPointerClick(e);
    if (auto* q = GameObject::Find(path)->GetComponent<kit::QualitySwitch>()) q->OnPointerClick(e);
  }
  std::vector<GameObject*> menu;
  // canHide is spliced into the JSON as a bare true or false. The help text is no raycast target,
  // so it cannot take the touch meant for the Go button.
  void BuildMenu(bool canHide) {
    menu = Build(CanvasJson(R"(
      {"name": "Main", "children": [{"name": "Go", "components": [{"type": "RectTransform", "sizeDelta": [300, 100]},
                                                             {"type": "Image"}, {"type": "Button"}]}]},
      {"name": "Help", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "F1: help", "raycastTarget": false}]},
      {"name": "Menu", "components": [{"type": "Menu", "CanHideMainMenu": )" + std::string(canHide ? "true" : "false") + R"(,
         "MainParent": {"ref": "Canvas/Main"}, "HelpUIParent": {"ref": "Canvas/Help"},
         "ButtonScenes": [{"Btn": {"ref": "Canvas/Main/Go"}, "Scene": {"SceneName": "MenuTarget"}}]}]})"));
  }
};

// Looks the child up through the parent's transform, which also reaches a hidden object, as the
// hideable menu needs. The path is relative to root and has to exist.
GameObject* Under(GameObject* root, const char* path) { return &root->transform().Find(path)->gameObject(); }

TEST_F(KitMenuTest, SceneButtonsHelpKeyAndEscape) {
  BuildMenu(false);
  GameObject* help = Under(menu.front(), "Help");
  GameObject* main = Under(menu.front(), "Main");
  Step();
  EXPECT_TRUE(main->activeSelf());
  Press(SDL_SCANCODE_F1);
  EXPECT_FALSE(help->activeSelf());
  Press(SDL_SCANCODE_F1);
  EXPECT_TRUE(help->activeSelf());
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(main->activeSelf()) << "Escape does nothing unless the menu may hide";

  Touch(0, {640.f, 360.f}, true);
  // Press and release at the same point make the click. The scene change replaces the menu, so
  // help and main must not be used after this.
  Touch(0, {640.f, 360.f}, false);
  EXPECT_EQ(runtime->activeScene().name(), "MenuTarget");
  EXPECT_NE(GameObject::Find("Arrived"), nullptr);
}

TEST_F(KitMenuTest, HideableMenuStartsHiddenAndEscapeTogglesWithTwoScenes) {
  BuildMenu(true);
  GameObject* main = Under(menu.front(), "Main");
  EXPECT_FALSE(main->activeSelf()) << "hidden from wake-up";
  // Toggling depends on the number of scenes in the build, so this makes sure the test is on the
  // right side of that rule.
  ASSERT_GE(runtime->buildList().size(), 2u);
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(main->activeSelf());
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(main->activeSelf());
}

TEST_F(KitMenuTest, WithOneSceneEscapeOnlyEverHides) {
  // Set before the menu is built, so the menu never sees the longer list.
  runtime->SetBuildList({"Empty"});
  BuildMenu(true);
  GameObject* main = Under(menu.front(), "Main");
  // A hideable menu starts hidden, so it is shown by hand to give the first Escape something to
  // hide. The second would bring it back if Escape still toggled.
  main->SetActive(true);
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(main->activeSelf());
  Press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(main->activeSelf());
}

TEST_F(KitMenuTest, HelpIsHiddenOnMobileAndGamepadChoicesUseTheirKeys) {
  // Has to come before BuildMenu: the help is checked without a frame in between, so it is hidden
  // as the menu wakes.
  Application::SetMobilePlatform(true);
  BuildMenu(false);
  EXPECT_FALSE(Under(menu.front(), "Help")->activeSelf());
  // With no key stored the choice reads as 0.
  EXPECT_EQ(kit::Menu::LastSelectedGamepadP1(), 0);
  kit::Menu::SetLastSelectedGamepadP1(2);
  kit::Menu::SetLastSelectedGamepadP2(1);
  EXPECT_EQ(PlayerPrefs::GetInt("GamePadP1"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("GamePadP2"), 1);
  EXPECT_EQ(kit::Menu::LastSelectedGamepadP2(), 1);
}

const std::string kSwitches = CanvasJson(R"(
  {"name": "Fps", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "TargetFrameSwitch", "CurrentFpsText": {"ref": "Canvas/Fps"}}]},
  {"name": "Quality", "components": [{"type": "RectTransform"}, {"type": "Text"}, {"type": "QualitySwitch", "CurrentFpsText": {"ref": "Canvas/Quality"}}]})");

TEST_F(KitMenuTest, FrameRateSwitchStartsPerPlatformAndToggles) {
  Build(kSwitches);
  Step();
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(Get<ui::Text>("Canvas/Fps").text, "Max FPS: 60");
  Click("Canvas/Fps");
  EXPECT_EQ(Application::targetFrameRate(), 30);
  EXPECT_EQ(Get<ui::Text>("Canvas/Fps").text, "Max FPS: 30");
  // 45 is neither of the two values. The switch only asks whether the cap is 60: if so it goes to
  // 30, otherwise to 60.
  Application::setTargetFrameRate(45);
  Click("Canvas/Fps");
  EXPECT_EQ(Application::targetFrameRate(), 60) << "anything but 60 goes to 60";
}

TEST_F(KitMenuTest, FrameRateSwitchStartsAtThirtyOnMobile) {
  Application::SetMobilePlatform(true);
  Build(kSwitches);
  Step();
  EXPECT_EQ(Application::targetFrameRate(), 30);
}

TEST_F(KitMenuTest, QualitySwitchAppliesTheStoredLevelAndWraps) {
  const int last = QualitySettings::levelCount() - 1;
  PlayerPrefs::SetInt("Quality", last);
  // The current level is made to differ from the stored one, so the check can tell that the stored
  // level was applied.
  QualitySettings::SetQualityLevel(0);
  Build(kSwitches);
  Step();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), last) << "the stored level is applied at start";
  EXPECT_EQ(Get<ui::Text>("Canvas/Quality").text, "Quality: " + QualitySettings::names().back());
  Click("Canvas/Quality");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0) << "past the last level comes the first";
  EXPECT_EQ(PlayerPrefs::GetInt("Quality", -1), 0);
  EXPECT_EQ(Get<ui::Text>("Canvas/Quality").text, "Quality: " + QualitySettings::names().front());
  Click("Canvas/Quality");
  EXPECT_EQ(PlayerPrefs::GetInt("Quality", -1), 1);
}

TEST_F(KitMenuTest, QualityWithoutAKeyIsTheCurrentLevelAndABadValueIsClamped) {
  QualitySettings::SetQualityLevel(1);
  EXPECT_EQ(kit::QualitySwitch::QualityIndex(), 1);
  // Reading the index falls back to the current level without writing the key.
  EXPECT_FALSE(PlayerPrefs::HasKey("Quality"));
  PlayerPrefs::SetInt("Quality", 99);
  // Capture starts before the build, because the warning is logged while the switch starts up.
  LogCapture log;
  Build(kSwitches);
  Step();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::levelCount() - 1);
  bool named = false;
  for (const auto& r : log.records()) named = named || (r.message.find("\"Quality\" = 99") != std::string::npos);
  EXPECT_TRUE(named) << "the warning names the key and the value";
}

TEST_F(KitMenuTest, DisappearingTextFadesOnceThenGoes) {
  auto roots = Build(R"({"objects": [{"name": "Sign", "components": [{"type": "Canvas", "renderMode": "WorldSpace"},
        {"type": "Text", "text": "Jump!", "color": [1, 0.5, 0, 1]},
        {"type": "DisappearingText", "Text": {"ref": "Sign"}, "DisappearTime": 3}]}]})");
  auto& fade = Get<kit::DisappearingText>("Sign");
  auto& text = Get<ui::Text>("Sign");
  // Turns false once the object is destroyed. The plain references fade and text give no such sign
  // and must not be used after that.
  Ref<GameObject> sign(roots.front());
  fade.OnBodyCrossed(kit::DisappearAction::OnTriggerExit);
  EXPECT_FALSE(fade.fadeStarted()) << "this sign fades when a body enters";
  fade.OnBodyCrossed(kit::DisappearAction::OnTriggerEnter);
  EXPECT_TRUE(fade.fadeStarted());
  // 75 frames of 0.02 s are half of the 3 s, so alpha falls from 1 to 0.5.
  Steps(75);  // 1.5 s
  EXPECT_NEAR(text.color.a, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(text.color.r, 1.f) << "the colour channels are kept";
  fade.OnBodyCrossed(kit::DisappearAction::OnTriggerEnter);  // a second body: no new fade
  // 75 + 74 = 149 frames are 2.98 s, just short of the end, and three more pass it at 3.04 s. Had
  // the second body restarted the fade at 1.5 s, the sign would last until 4.5 s and the final
  // check would fail.
  Steps(74);
  EXPECT_TRUE(sign);
  Steps(3);
  EXPECT_FALSE(sign) << "gone about 3 s after the trigger";
}

}  // namespace
