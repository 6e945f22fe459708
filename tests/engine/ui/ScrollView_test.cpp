// Masks and scroll views: a mask cuts its subtree away outside its rectangle, also for pointers; a
// row of pages follows a dragging finger, settles on a page (the next one after a flick), springs
// back when pulled past its ends, turns a page per wheel notch, and a press that becomes a drag
// clicks nothing; a free list glides on after a release and stops inside its ends.
#include "engine/ui/Button.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using crumple_test::CanvasJson;

namespace {

// 1920 × 1080 layout on a 1280 × 720 screen: a unit is 2/3 px. The view is 600 × 400 units in the
// middle of the screen (screen x 440..840); its content is three 600-unit pages side by side, with a
// 200-unit button in the middle of each.
const std::string kPages = CanvasJson(R"(
  {"name": "View", "components": [{"type": "RectTransform", "sizeDelta": [600, 400]}, {"type": "Image"},
     {"type": "RectMask"}, {"type": "ScrollView", "content": {"ref": "Canvas/View/Content"}, "vertical": false,
      "snapToPages": true}],
   "children": [{"name": "Content", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                   "pivot": [0, 0.5], "sizeDelta": [1800, 400]}],
     "children": [
       {"name": "P0", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [300, 0],
          "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button", "focusFirst": true}]},
       {"name": "P1", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [900, 0],
          "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]},
       {"name": "P2", "components": [{"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [1500, 0],
          "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]}]}]})");

constexpr float kUnit = 2.f / 3.f;  // pixels per layout unit
const Vector2 kCentre{640.f, 360.f};

class ScrollViewTest : public crumple_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Build(kPages);
    Step();
    for (const char* b : {"P0", "P1", "P2"}) {
      std::string name = b;
      Get<Button>((std::string("Canvas/View/Content/") + b).c_str()).onClick.Add([this, name] { clicked.push_back(name); });
    }
    Get<ScrollView>("Canvas/View").onPageChanged.Add([this](int p) { pages.push_back(p); });
  }
  ScrollView& view() { return Get<ScrollView>("Canvas/View"); }
  float contentX() { return Rect("Canvas/View/Content").anchoredPosition().x; }
  void Tap(Vector2 p) {
    Touch(0, p, true);
    Touch(0, p, false);
  }
  /// A finger dragged `pixels` along x in `frames` frames, held still for `still` frames, then lifted.
  void Drag(float pixels, int frames, int still = 0) {
    Touch(0, kCentre, true);
    for (int i = 1; i <= frames; ++i) Touch(0, kCentre + Vector2(pixels * static_cast<float>(i) / static_cast<float>(frames), 0.f), true);
    for (int i = 0; i < still; ++i) Touch(0, kCentre + Vector2(pixels, 0.f), true);
    Touch(0, kCentre + Vector2(pixels, 0.f), false);
  }
  std::vector<std::string> clicked;
  std::vector<int> pages;
};

TEST_F(ScrollViewTest, AMaskHidesAndShieldsWhatLiesOutside) {
  // P1 lies right of the view (screen x 1040): cut away, so a tap there reaches nothing.
  Tap({640.f + 600.f * kUnit, 360.f});
  Tap(kCentre);
  EXPECT_EQ(clicked, std::vector<std::string>{"P0"});
  EXPECT_TRUE(events().RaycastAll({640.f + 600.f * kUnit, 360.f}).empty());
  // With the mask off the button is there again.
  GameObject::Find("Canvas/View")->GetComponent<RectMask>()->setEnabled(false);
  Tap({640.f + 600.f * kUnit, 360.f});
  EXPECT_EQ(clicked.back(), "P1");
}

TEST_F(ScrollViewTest, PagesFollowTheFingerSettleFlickAndSpringBack) {
  struct Case {
    const char* what;
    float pixels;
    int frames, still;
    int page;  // page to settle on, starting from page 0 or 1
    int from;
  } cases[] = {
      {"a slow drag past half a page turns it", -250.f, 30, 5, 1, 0},
      {"a slow drag short of half a page comes back", -150.f, 30, 5, 0, 0},
      {"a quick short flick turns the page", -60.f, 3, 0, 1, 0},
      {"a quick flick the other way turns back", 60.f, 3, 0, 0, 1},
      {"pulled past the first page it springs back", 150.f, 20, 5, 0, 0},
  };
  for (const Case& c : cases) {
    view().SetPage(c.from, false);
    Step();
    clicked.clear();
    Drag(c.pixels, c.frames, c.still);
    EXPECT_TRUE(clicked.empty()) << c.what << ": a drag is not a click";
    Steps(40);
    EXPECT_EQ(view().currentPage(), c.page) << c.what;
    EXPECT_NEAR(contentX(), -600.f * static_cast<float>(c.page), 0.5f) << c.what;
  }
  // Pulled right at page 0, the content moves less than the finger (it resists).
  view().SetPage(0, false);
  Touch(0, kCentre, true);
  for (int i = 1; i <= 10; ++i) Touch(0, kCentre + Vector2(15.f * static_cast<float>(i), 0.f), true);
  EXPECT_GT(contentX(), 20.f);
  EXPECT_LT(contentX(), 150.f / kUnit * 0.7f);
  Touch(0, kCentre + Vector2(150.f, 0.f), false);
  Steps(40);
  EXPECT_NEAR(contentX(), 0.f, 0.5f);
}

TEST_F(ScrollViewTest, WheelNotchesAndFocusMovesTurnPages) {
  events().ScrollVirtualPointer(-1, kCentre, {0.f, -1.f});
  Steps(30);
  EXPECT_EQ(view().currentPage(), 1) << "a notch toward the user turns to the next page";
  events().ScrollVirtualPointer(-1, kCentre, {0.f, 1.f});
  Steps(30);
  EXPECT_EQ(view().currentPage(), 0);
  EXPECT_EQ(pages, (std::vector<int>{1, 0}));
  events().ClearVirtualPointers();
  Step();

  // The focus goes from P0 to P1 although P1 is cut away, and the view turns to show it.
  Navigator& nav = ui->navigator();
  ASSERT_EQ(nav.focused(), &Get<Button>("Canvas/View/Content/P0"));
  ASSERT_TRUE(nav.Move(NavDirection::Right));
  EXPECT_EQ(nav.focused(), &Get<Button>("Canvas/View/Content/P1"));
  Steps(30);
  EXPECT_EQ(view().currentPage(), 1);
  EXPECT_TRUE(nav.Move(NavDirection::Right));
  Steps(30);
  EXPECT_EQ(view().currentPage(), 2);
  EXPECT_FALSE(nav.Move(NavDirection::Right)) << "nothing beyond the last page";
}

TEST_F(ScrollViewTest, AFreeListGlidesAfterAFlickAndStopsInsideItsEnds) {
  // A vertical list 2000 units long in a 400-unit view, no pages (on a canvas of its own).
  GameObject::Find("Canvas")->SetActive(false);
  std::string json = CanvasJson(R"(
    {"name": "List", "components": [{"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [400, 400]},
       {"type": "Image"}, {"type": "RectMask"},
       {"type": "ScrollView", "content": {"ref": "Lists/List/Items"}, "horizontal": false}],
     "children": [{"name": "Items", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                     "pivot": [0.5, 1], "sizeDelta": [400, 2000]}]}]})");
  json.replace(json.find("\"Canvas\""), 8, "\"Lists\"");
  Build(json);
  Step();
  auto& list = Get<ScrollView>("Lists/List");
  auto& items = *list.content;
  Vector2 at(640.f, 360.f - 300.f * kUnit);
  Touch(1, at, true);
  for (int i = 1; i <= 4; ++i) Touch(1, at + Vector2(0.f, 20.f * static_cast<float>(i)), true);
  EXPECT_NEAR(items.anchoredPosition().y, 80.f / kUnit, 0.5f) << "the list follows the finger up";
  Touch(1, at + Vector2(0.f, 80.f), false);
  float released = items.anchoredPosition().y;
  Steps(10);
  float gliding = items.anchoredPosition().y;
  EXPECT_GT(gliding, released + 20.f) << "it glides on after the release";
  Steps(300);
  float rest = items.anchoredPosition().y;
  EXPECT_GT(rest, gliding);
  EXPECT_LE(rest, 1600.f + 0.5f) << "never past the end (2000 long, 400 shown)";
  Steps(10);
  EXPECT_FLOAT_EQ(items.anchoredPosition().y, rest) << "and it comes to rest";
  EXPECT_FLOAT_EQ(list.velocity().y, 0.f);
}

}  // namespace
