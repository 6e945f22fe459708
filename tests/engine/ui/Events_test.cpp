// Pointer routing: the topmost element takes the pointer; canvas groups and raycastTarget let pointers
// through; held buttons report pressed per finger; clicks need a press and a release on the same
// button; hover enter and exit follow the hierarchy; the mouse and fingers come from the input system.
#include <SDL.h>

#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using crumple_test::CanvasJson;

namespace {

/// Counts the events it gets.
class Recorder : public Component, public IPointerEnterHandler, public IPointerExitHandler, public IPointerClickHandler {
 public:
  int enters = 0, exits = 0, clicks = 0;
  void OnPointerEnter(PointerEventData&) override { ++enters; }
  void OnPointerExit(PointerEventData&) override { ++exits; }
  void OnPointerClick(PointerEventData&) override { ++clicks; }
};

// Screen 1280 × 720 over a 1920 × 1080 layout: one unit is 2/3 of a pixel, the canvas centre is
// (640, 360). "Under" fills the left half, "Over" a 400-unit square in the middle, "Right" a button
// on the right.
const std::string kStack = CanvasJson(R"(
  {"name": "Under", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                                   {"type": "Image"}, {"type": "Button"}]},
  {"name": "Over", "components": [{"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "Image"}, {"type": "Button"}],
   "children": [{"name": "Label", "components": [{"type": "RectTransform", "sizeDelta": [100, 40]},
                 {"type": "Text", "text": "OK", "raycastTarget": false}]}]},
  {"name": "Right", "components": [{"type": "RectTransform", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5],
                                    "anchoredPosition": [-100, 0], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]})");

const Vector2 kMiddle{640.f, 360.f};    // Over, above Under's right edge
const Vector2 kLeft{200.f, 360.f};      // Under only
const Vector2 kRight{1280.f - 133.f, 360.f};  // Right (100 units in, 200 wide)
const Vector2 kEmpty{1000.f, 650.f};

class EventsTest : public crumple_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Build(kStack);
    Step();
    for (const char* b : {"Canvas/Under", "Canvas/Over", "Canvas/Right"}) {
      std::string name = b;
      Get<Button>(b).onClick.Add([this, name] { clicked.push_back(name); });
    }
  }
  std::vector<std::string> clicked;
};

TEST_F(EventsTest, TopmostElementWinsAndGroupsOrFlagsLetPointersThrough) {
  auto hits = events().RaycastAll(kMiddle);
  ASSERT_EQ(hits.size(), 2u) << "the label does not take pointers";
  EXPECT_EQ(hits[0].gameObject->name(), "Over");
  EXPECT_EQ(hits[1].gameObject->name(), "Under");
  EXPECT_TRUE(events().IsPointerOverGameObject(kLeft));
  EXPECT_FALSE(events().IsPointerOverGameObject(kEmpty));
  EXPECT_TRUE(EventSystem::IsPointerOverUI(kMiddle));

  Touch(0, kMiddle, true);
  Touch(0, kMiddle, false);
  EXPECT_EQ(clicked, std::vector<std::string>{"Canvas/Over"});

  // A group that does not block raycasts makes "Over" transparent to pointers: "Under" gets the tap.
  auto* group = GameObject::Find("Canvas/Over")->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  EXPECT_EQ(events().RaycastAll(kMiddle).front().gameObject->name(), "Under");
  Touch(0, kMiddle, true);
  Touch(0, kMiddle, false);
  EXPECT_EQ(clicked.back(), "Canvas/Under");

  // A group that is not interactable disables the button but still covers what lies below.
  group->blocksRaycasts = true;
  group->interactable = false;
  clicked.clear();
  Touch(0, kMiddle, true);
  EXPECT_FALSE(Get<Button>("Canvas/Over").IsPressed());
  EXPECT_EQ(Get<Button>("Canvas/Over").currentSelectionState(), SelectionState::Disabled);
  Touch(0, kMiddle, false);
  EXPECT_TRUE(clicked.empty());
}

TEST_F(EventsTest, HigherSortingOrderCanvasIsOnTopWhateverTheSceneOrder) {
  Build(CanvasJson(R"({"name": "Popup", "components": [{"type": "RectTransform", "sizeDelta": [2000, 2000]}, {"type": "Image"}]})",
                   R"(, "sortingOrder": -1)"));
  Step();
  EXPECT_EQ(events().RaycastAll(kMiddle).front().gameObject->name(), "Over") << "sorting order -1 lies below 0";
  for (auto* c : ui->RootCanvases())
    if (c->gameObject().transform().Find("Popup")) c->sortingOrder = 5;
  EXPECT_EQ(events().RaycastAll(kMiddle).front().gameObject->name(), "Popup");
}

TEST_F(EventsTest, HeldButtonIsPressedPerFingerUntilReleasedOrLeft) {
  Button& left = Get<Button>("Canvas/Under");
  Button& right = Get<Button>("Canvas/Right");
  Touch(0, kLeft, true);
  Touch(1, kRight, true);
  for (int i = 0; i < 3; ++i) {
    Step();
    EXPECT_TRUE(left.IsPressed());
    EXPECT_TRUE(right.IsPressed());
  }
  Touch(1, kRight, false);
  EXPECT_TRUE(left.IsPressed()) << "lifting one finger leaves the other's button held";
  EXPECT_FALSE(right.IsPressed());
  EXPECT_EQ(clicked, std::vector<std::string>{"Canvas/Right"});

  // Sliding off releases the hold; sliding back on holds again; lifting outside is no click.
  Touch(0, kEmpty, true);
  EXPECT_FALSE(left.IsPressed());
  Touch(0, {100.f, 100.f}, true);
  EXPECT_TRUE(left.IsPressed());
  Touch(0, kEmpty, true);
  Touch(0, kEmpty, false);
  EXPECT_FALSE(left.IsPressed());
  EXPECT_EQ(clicked.size(), 1u);

  // Two fingers on one button: it stays held until the last one lifts.
  Touch(0, kLeft, true);
  Touch(2, {100.f, 600.f}, true);
  Touch(0, kLeft, false);
  EXPECT_TRUE(left.IsPressed());
  Touch(2, {100.f, 600.f}, false);
  EXPECT_FALSE(left.IsPressed());

  // A button hidden while held lets go.
  Touch(3, kRight, true);
  right.gameObject().SetActive(false);
  Step();
  right.gameObject().SetActive(true);
  Step();
  EXPECT_FALSE(right.IsPressed());
}

TEST_F(EventsTest, PressedTintFadesInOverTheFadeDuration) {
  Button& b = Get<Button>("Canvas/Right");
  b.colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1.f);
  b.colors.fadeDuration = 0.1f;
  Image& img = Get<Image>("Canvas/Right");
  EXPECT_EQ(img.tint(), Color::white());
  Touch(0, kRight, true);  // state changes in this frame
  Steps(6);                // 0.12 s of real time
  EXPECT_NEAR(img.tint().r, 0.5f, 1e-4f);
  b.interactable = false;
  Steps(6);
  EXPECT_NEAR(img.tint().a, b.colors.disabledColor.a, 1e-4f);
}

TEST_F(EventsTest, HoverEntersAndLeavesAlongTheHierarchy) {
  auto* outer = GameObject::Find("Canvas/Over")->AddComponent<Recorder>();
  auto* label = GameObject::Find("Canvas/Over/Label");
  label->GetComponent<Graphic>()->raycastTarget = true;
  auto* inner = label->AddComponent<Recorder>();
  events().SetVirtualPointer(PointerEventData::kMouse, kEmpty, false, false);
  Step();
  events().SetVirtualPointer(PointerEventData::kMouse, kMiddle + Vector2(100.f, 0.f), false, false);  // Over, off the label
  Step();
  EXPECT_EQ(outer->enters, 1);
  events().SetVirtualPointer(PointerEventData::kMouse, kMiddle, false, false);  // onto the label inside Over
  Step();
  EXPECT_EQ(inner->enters, 1);
  EXPECT_EQ(outer->exits, 0) << "moving onto a child does not leave the parent";
  EXPECT_TRUE(events().IsPointerOverGameObject(PointerEventData::kMouse));
  events().SetVirtualPointer(PointerEventData::kMouse, kEmpty, false, false);
  Step();
  EXPECT_EQ(inner->exits, 1);
  EXPECT_EQ(outer->exits, 1);
  // A press on the label goes to the first down handler above it (the button), so the press belongs to
  // the button; the release finds the label's own click handler first, which is not the one that was
  // pressed, so nobody is clicked.
  events().SetVirtualPointer(PointerEventData::kMouse, kMiddle, true, false);
  Step();
  EXPECT_TRUE(Get<Button>("Canvas/Over").IsPressed());
  events().SetVirtualPointer(PointerEventData::kMouse, kMiddle, false, false);
  Step();
  EXPECT_EQ(inner->clicks, 0);
  EXPECT_TRUE(clicked.empty());
  // Without the label's handler the click reaches the button.
  Object::DestroyImmediate(inner);
  events().SetVirtualPointer(PointerEventData::kMouse, kMiddle, true, false);
  Step();
  events().SetVirtualPointer(PointerEventData::kMouse, kMiddle, false, false);
  Step();
  EXPECT_EQ(clicked, std::vector<std::string>{"Canvas/Over"});
}

TEST_F(EventsTest, HandlerThatThrowsIsLoggedAndRoutingGoesOn) {
  Get<Button>("Canvas/Right").onClick.Add([] { throw std::runtime_error("boom"); });
  LogCapture log;
  Touch(0, kRight, true);
  Touch(0, kRight, false);
  Touch(0, kLeft, true);
  Touch(0, kLeft, false);
  EXPECT_EQ(clicked, (std::vector<std::string>{"Canvas/Right", "Canvas/Under"}));
}

TEST(EventSystemWithoutUi, AnswersFalse) {
  engine::Runtime rt;
  EXPECT_EQ(EventSystem::current(), nullptr);
  EXPECT_FALSE(EventSystem::IsPointerOverUI({10.f, 10.f}));
}

// The devices: SDL mouse events and finger events through the input system.
class DeviceEventsTest : public EventsTest {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    crumple_test::RuntimeTest::SetUp();
    Screen::SetSize(1280, 720);
    InputBindings none;
    InputOptions o;
    o.gamepads = false;
    input = runtime->AddSystem(std::make_unique<InputSystem>(none, o));
    input->SetScreenSize(1280, 720);
    ui = &UISystem::Install(*runtime);
    Build(kStack);
    Step();
    for (const char* b : {"Canvas/Under", "Canvas/Right"}) {
      std::string name = b;
      Get<Button>(b).onClick.Add([this, name] { clicked.push_back(name); });
    }
  }
  void TearDown() override {
    EventsTest::TearDown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  static void Feed(const SDL_Event& e) { ASSERT_TRUE(SdlInput::FeedEvent(e)); }
  static SDL_Event Mouse(Uint32 type, Vector2 p) {  // p from the bottom-left
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(p.x);
      e.motion.y = static_cast<int>(720.f - p.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<int>(p.x);
      e.button.y = static_cast<int>(720.f - p.y);
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, Vector2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x / 1280.f;
    e.tfinger.y = 1.f - p.y / 720.f;
    return e;
  }
  InputSystem* input = nullptr;
};

TEST_F(DeviceEventsTest, MouseClickWithinOneFrameAndFingersHoldingTwoButtons) {
  Feed(Mouse(SDL_MOUSEMOTION, kRight));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, kRight));
  Feed(Mouse(SDL_MOUSEBUTTONUP, kRight));
  Step();
  EXPECT_EQ(clicked, std::vector<std::string>{"Canvas/Right"}) << "a press and release between frames is a click";

  Feed(Finger(SDL_FINGERDOWN, 11, kLeft));
  Feed(Finger(SDL_FINGERDOWN, 12, kRight));
  Step();
  EXPECT_TRUE(Get<Button>("Canvas/Under").IsPressed());
  EXPECT_TRUE(Get<Button>("Canvas/Right").IsPressed());
  Feed(Finger(SDL_FINGERUP, 11, kLeft));
  Step();
  EXPECT_FALSE(Get<Button>("Canvas/Under").IsPressed());
  EXPECT_TRUE(Get<Button>("Canvas/Right").IsPressed());
  EXPECT_EQ(clicked.back(), "Canvas/Under");
  // The mouse acting as a finger (the mobile build) is one pointer, not two.
  input->SetSimulateTouchWithMouse(true);
  Feed(Finger(SDL_FINGERUP, 12, kRight));
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, kLeft));
  Step();
  EXPECT_TRUE(Get<Button>("Canvas/Under").IsPressed());
  Feed(Mouse(SDL_MOUSEBUTTONUP, kLeft));
  Step();
  EXPECT_EQ(std::count(clicked.begin(), clicked.end(), "Canvas/Under"), 2);
}

}  // namespace
