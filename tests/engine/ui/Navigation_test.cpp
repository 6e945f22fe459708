// Keys and a pad drive the interface: the focus starts on the screen's first element and moves along
// rows and columns, skipping what cannot be used; a held direction repeats; Submit presses the focused
// button; a pop-up over the screen takes the focus and Cancel presses its close button before the
// screen's back button; a touch hides the focus and the next key shows it where the touch was; a
// screen that marks no first element ignores the keys.
#include "engine/input/InputBindings.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using crumple_test::CanvasJson;

namespace {

// Three buttons in a row (A B C), D under A, a back button at the bottom-left, and a pop-up with a
// full-screen backdrop, an OK button and a close button, hidden at first.
std::string Btn(const char* name, float x, float y, const char* extra = "") {
  return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform", "anchoredPosition": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [240, 120]}, {"type": "Image"}, {"type": "Button")" +
         extra + "}]}";
}
const std::string kScreen = CanvasJson(Btn("A", -400, 200, R"(, "focusFirst": true)") + "," + Btn("B", 0, 200) + "," +
                                       Btn("C", 400, 200) + "," + Btn("D", -400, -100) + "," +
                                       Btn("Back", -800, -450, R"(, "pressOnCancel": true)") + R"(,
  {"name": "Popup", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     {"type": "Image", "color": [0, 0, 0, 0.6]}],
   "children": [)" + Btn("Ok", 0, 0, R"(, "focusFirst": true)") + "," + Btn("Close", 300, 300, R"(, "pressOnCancel": true)") + "]}");

const char* kBindings = R"({"buttons": [
  {"name": "Submit", "keys": ["Return"]}, {"name": "Cancel", "keys": ["Escape"]},
  {"name": "MenuUp", "keys": ["UpArrow"]}, {"name": "MenuDown", "keys": ["DownArrow"]},
  {"name": "MenuLeft", "keys": ["LeftArrow"]}, {"name": "MenuRight", "keys": ["RightArrow"]}]})";

class NavigationTest : public crumple_test::UiTest {
 protected:
  void SetUp() override {
    crumple_test::RuntimeTest::SetUp();
    Screen::SetSize(1280, 720);
    InputBindings bindings;
    std::string error;
    ASSERT_TRUE(InputBindings::Parse(Json::parse(kBindings), "test", bindings, error)) << error;
    InputOptions o;
    o.gamepads = false;
    input = runtime->AddSystem(std::make_unique<InputSystem>(bindings, o));
    ui = &UISystem::Install(*runtime);
    Build(kScreen);
    Step();
    for (const char* b : {"A", "B", "C", "D", "Back", "Popup/Ok", "Popup/Close"}) {
      std::string name = b;
      Get<Button>((std::string("Canvas/") + b).c_str()).onClick.Add([this, name] { pressed.push_back(name); });
    }
    popup = GameObject::Find("Canvas/Popup");
    Get<Button>("Canvas/Popup/Close").onClick.Add([this] { popup->SetActive(false); });
    popup->SetActive(false);
    Step();
  }
  /// A scripted press and release of a named button of input.json.
  void Press(const char* name) {
    input->SetScriptedButton(name, true);
    Step();
    input->SetScriptedButton(name, false);
    Step();
  }
  std::string Focused() {
    Selectable* f = ui->navigator().focused();
    return f ? f->objectName() : "none";
  }
  InputSystem* input = nullptr;
  GameObject* popup = nullptr;
  std::vector<std::string> pressed;
};

TEST_F(NavigationTest, ArrowsMoveAlongRowsAndColumnsAndSubmitPresses) {
  EXPECT_EQ(Focused(), "A");
  EXPECT_TRUE(ui->navigator().focusVisible()) << "shown from the start on desktop";
  EXPECT_TRUE(Get<Button>("Canvas/A").IsHighlighted());
  struct Move {
    const char* key;
    const char* focus;
  } moves[] = {{"MenuRight", "B"}, {"MenuRight", "C"}, {"MenuRight", "C"}, {"MenuDown", "C"},
               {"MenuLeft", "B"},  {"MenuLeft", "A"},  {"MenuDown", "D"},  {"MenuUp", "A"},
               {"MenuDown", "D"}};
  for (const Move& s : moves) {
    Press(s.key);
    EXPECT_EQ(Focused(), s.focus) << s.key;
  }
  EXPECT_TRUE(pressed.empty());
  Press("Submit");
  EXPECT_EQ(pressed, std::vector<std::string>{"D"});

  // A held direction moves once at once and again after the repeat delay (0.45 s).
  Press("MenuUp");
  ASSERT_EQ(Focused(), "A");
  input->SetScriptedButton("MenuRight", true);
  Step();
  EXPECT_EQ(Focused(), "B");
  Steps(20);  // 0.42 s
  EXPECT_EQ(Focused(), "B");
  Steps(3);
  EXPECT_EQ(Focused(), "C");
  input->SetScriptedButton("MenuRight", false);
  Step();
}

TEST_F(NavigationTest, APopupTakesTheFocusAndCancelClosesItBeforeGoingBack) {
  popup->SetActive(true);
  Step();
  EXPECT_EQ(Focused(), "Ok");
  Press("MenuLeft");
  Press("MenuDown");
  EXPECT_EQ(Focused(), "Ok") << "the screen under the backdrop is out of reach";
  Press("Cancel");
  EXPECT_EQ(pressed, std::vector<std::string>{"Popup/Close"});
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_EQ(Focused(), "A") << "back on the screen's first element";
  Press("Cancel");
  EXPECT_EQ(pressed.back(), "Back");
}

TEST_F(NavigationTest, TouchesHideTheFocusAndScreensWithoutAFirstElementIgnoreKeys) {
  // A disabled button is skipped.
  Get<Button>("Canvas/B").interactable = false;
  Press("MenuRight");
  EXPECT_EQ(Focused(), "C");

  // A tap on D moves the focus there, hidden; the next key only shows it, the one after moves it.
  Touch(0, {640.f - 400.f * 2.f / 3.f, 360.f - 100.f * 2.f / 3.f}, true);
  Touch(0, {640.f - 400.f * 2.f / 3.f, 360.f - 100.f * 2.f / 3.f}, false);
  EXPECT_EQ(pressed, std::vector<std::string>{"D"});
  EXPECT_EQ(Focused(), "D");
  EXPECT_FALSE(ui->navigator().focusVisible());
  Press("MenuUp");
  EXPECT_EQ(Focused(), "D");
  EXPECT_TRUE(ui->navigator().focusVisible());
  Press("MenuUp");
  EXPECT_EQ(Focused(), "A");

  // Without a first element (the controls shown while driving) the keys do nothing, but a back
  // button still answers Cancel.
  Get<Button>("Canvas/A").focusFirst = false;
  Step();
  EXPECT_EQ(Focused(), "none");
  Press("MenuRight");
  Press("Submit");
  EXPECT_EQ(Focused(), "none");
  EXPECT_EQ(pressed.size(), 1u);
  Press("Cancel");
  EXPECT_EQ(pressed.back(), "Back");
}

}  // namespace
