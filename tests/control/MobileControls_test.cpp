// The touch control panel: its hold-button queries answer false without a panel and report each
// button on its own (left and right, accelerator and brake can be held together); it shows only on a
// mobile platform; the sliding panel of extra buttons opens and shuts at its authored speed and
// turns around mid-way.
#include "control/CustomButton.h"
#include "control/MobileButtonsPanel.h"
#include "control/MobileUI.h"
#include "engine/platform/Application.h"
#include "engine/scene/Find.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using kit::MobileUI;
using crumple_test::CanvasJson;

namespace {

// Six hold buttons in a row along the bottom (200 units wide, 200 apart, from x = 100), a tap button.
std::string Panel() {
  std::string children;
  const char* names[] = {"Left", "Right", "Gas", "Brake", "Boost", "HandBrake"};
  for (int i = 0; i < 6; ++i)
    children += fmt::format(R"({{"name": "{}", "components": [{{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
        "pivot": [0, 0], "anchoredPosition": [{}, 0], "sizeDelta": [200, 200]}}, {{"type": "Image"}}, {{"type": "CustomButton"}}]}},)",
                            names[i], 100 + 300 * i);
  children += R"({"name": "Lights", "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]})";
  return R"({"objects": [{"name": "Mobile", "components": [{"type": "Canvas"}, {"type": "MobileUI",
      "LeftButton": {"ref": "Mobile/Left"}, "RightButton": {"ref": "Mobile/Right"}, "AccelerometrButton": {"ref": "Mobile/Gas"},
      "BrakeButton": {"ref": "Mobile/Brake"}, "BoostButton": {"ref": "Mobile/Boost"}, "HandBrakeButton": {"ref": "Mobile/HandBrake"},
      "LightsButton": {"ref": "Mobile/Lights"}}], "children": [)" + children + "]}]}";
}

/// Screen point over the i-th hold button (no scaler: one unit is one pixel).
Vector2 Over(int i) { return {200.f + 300.f * static_cast<float>(i), 100.f}; }

class MobileUITest : public crumple_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Application::SetMobilePlatform(true);
  }
  void TearDown() override {
    Application::SetMobilePlatform(false);
    UiTest::TearDown();
  }
  static std::array<bool, 6> Held() {
    return {MobileUI::LeftButtonPressed(),  MobileUI::RightButtonPressed(), MobileUI::AccelerometrButtonPressed(),
            MobileUI::BrakeButtonPressed(), MobileUI::BoostButtonPressed(), MobileUI::HandBrakeButtonPressed()};
  }
};

TEST_F(MobileUITest, QueriesAreFalseWithoutAPanel) {
  EXPECT_EQ(MobileUI::Instance(), nullptr);
  EXPECT_EQ(Held(), (std::array<bool, 6>{}));
}

TEST_F(MobileUITest, EachHoldButtonReportsItsOwnState) {
  Screen::SetSize(2000, 720);
  Build(Panel());
  Step();
  ASSERT_NE(MobileUI::Instance(), nullptr);
  EXPECT_TRUE(GameObject::Find("Mobile")->activeSelf()) << "shown on a mobile platform";
  // Left and right together (the input decides that left wins), then accelerator and brake together.
  Touch(0, Over(0), true);
  Touch(1, Over(1), true);
  EXPECT_EQ(Held(), (std::array<bool, 6>{true, true, false, false, false, false}));
  Touch(0, Over(0), false);
  Touch(1, Over(1), false);
  Touch(2, Over(2), true);
  Touch(3, Over(3), true);
  EXPECT_EQ(Held(), (std::array<bool, 6>{false, false, true, true, false, false}));
  Touch(4, Over(4), true);
  Touch(5, Over(5), true);
  EXPECT_EQ(Held(), (std::array<bool, 6>{false, false, true, true, true, true}));
  Touch(2, Over(2), false);
  EXPECT_FALSE(MobileUI::AccelerometrButtonPressed());
  EXPECT_TRUE(MobileUI::BrakeButtonPressed());

  auto& left = Get<kit::CustomButton>("Mobile/Left");
  EXPECT_FALSE(left.IsPointerInside);
  Touch(6, Over(0), true);
  EXPECT_TRUE(left.IsPointerInside);
  Touch(6, Over(0), false);
  EXPECT_FALSE(left.IsPointerInside) << "a finger that lifts leaves the button";

  // A tap button is wired by its user through the instance.
  int lights = 0;
  MobileUI::Instance()->LightsButton->onClick.Add([&] { ++lights; });
  Touch(7, {1000.f, 360.f}, true);
  Touch(7, {1000.f, 360.f}, false);
  EXPECT_EQ(lights, 1);
}

TEST_F(MobileUITest, HiddenOnDesktopAndQueriesStayFalse) {
  Application::SetMobilePlatform(false);
  GameObject* panel = Build(Panel()).front();
  Step();
  EXPECT_FALSE(panel->activeSelf());
  ASSERT_NE(MobileUI::Instance(), nullptr) << "still the registered panel";
  Touch(0, Over(0), true);
  EXPECT_FALSE(MobileUI::LeftButtonPressed());
}

TEST_F(MobileUITest, SecondPanelStandsDown) {
  Build(Panel());
  Build(Panel());
  Step();
  EXPECT_EQ(engine::FindObjectsOfType<MobileUI>(true).size(), 1u);
}

// The extra-buttons panel: shut at y = -300, open at y = 0, 1000 units per second.
const std::string kSliding = CanvasJson(R"(
  {"name": "Extra", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 0],
     "anchoredPosition": [0, 50], "sizeDelta": [200, 300]},
     {"type": "MobileButtonsPanel", "CloseY": -300, "OpenY": 0, "OpenButton": {"ref": "Canvas/Open"}, "CloseButton": {"ref": "Canvas/Close"}}]},
  {"name": "Open", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
  {"name": "Close", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]})");

TEST_F(MobileUITest, SlidingPanelOpensInItsTimeAndTurnsAroundMidway) {
  Build(kSliding);
  auto& panel = Get<kit::MobileButtonsPanel>("Canvas/Extra");
  auto& rect = Rect("Canvas/Extra");
  auto& open = Get<ui::Button>("Canvas/Open");
  auto& close = Get<ui::Button>("Canvas/Close");
  Step();
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, -300.f) << "shut at start";
  EXPECT_TRUE(open.gameObject().activeSelf());
  EXPECT_FALSE(close.gameObject().activeSelf());

  open.Press();
  EXPECT_FALSE(open.gameObject().activeSelf());
  EXPECT_TRUE(close.gameObject().activeSelf());
  EXPECT_FLOAT_EQ(panel.TargetY, 0.f);
  Steps(14);  // 0.28 s
  EXPECT_NEAR(rect.anchoredPosition().y, -20.f, 1e-3f);
  Step();  // 0.30 s: arrived, and it stays
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 0.f);
  Steps(5);
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 0.f);

  // Shut again, and open halfway back: it turns around from where it is.
  close.Press();
  Steps(5);  // 0.1 s: 100 units down
  EXPECT_NEAR(rect.anchoredPosition().y, -100.f, 1e-3f);
  open.Press();
  Step();
  EXPECT_NEAR(rect.anchoredPosition().y, -80.f, 1e-3f);
  Steps(4);
  EXPECT_FLOAT_EQ(rect.anchoredPosition().y, 0.f);
  EXPECT_NEAR(rect.anchoredPosition().x, 0.f, 1e-4f) << "only the vertical position moves";
}

}  // namespace
