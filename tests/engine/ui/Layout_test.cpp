// Anchored layout on a screen-space canvas that keeps its authored height: the same elements at
// 1280 × 720 and at 2400 × 1080 land where their anchors say, in screen pixels; positions set through
// the Transform become anchored positions; the scaler blends width and height in log space.
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using crumple_test::CanvasJson;

namespace {

// Loads small canvases from JSON, sets a screen size, steps a frame and compares the resulting
// world corners with positions worked out by hand. On these overlay canvases a world unit is a
// screen pixel, while offsets and sizes are in layout units, so expected values are multiplied by
// the scale s. A new screen size reaches the corners through the next Step, which is why each
// SetSize is followed by one. The scaler's arithmetic is tested alone, without a scene, and
// malformed layout data must fail with a message that names the fault.
const std::string kLayout = CanvasJson(R"(
  {"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                "anchoredPosition": [40, 40], "sizeDelta": [200, 100]}]},
  {"name": "B", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                "anchoredPosition": [-20, -30], "sizeDelta": [300, 120]}],
   "children": [{"name": "D", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                 "pivot": [0.5, 1], "anchoredPosition": [0, -10], "sizeDelta": [100, 50]}]}]},
  {"name": "C", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-100, -100]}]})");

class LayoutTest : public crumple_test::UiTest {};

// Corners run from bottom-left through top-left and top-right to bottom-right. Comparing 0 and 2
// fixes an unrotated rectangle completely; a turned one needs the other two as well.
void ExpectCorners(const char* path, Vector2 bl, Vector2 tr, const char* screen) {
  auto c = crumple_test::UiTest::Rect(path).GetWorldCorners();
  EXPECT_NEAR(c[0].x, bl.x, 0.01f) << path << " at " << screen;
  EXPECT_NEAR(c[0].y, bl.y, 0.01f) << path << " at " << screen;
  EXPECT_NEAR(c[2].x, tr.x, 0.01f) << path << " at " << screen;
  EXPECT_NEAR(c[2].y, tr.y, 0.01f) << path << " at " << screen;
}

TEST_F(LayoutTest, AnchoredRectanglesAtTwoScreenSizes) {
  Build(kLayout);
  struct Case {
    int w, h;
    float s;  // pixels per layout unit
  };
  // Both sizes run on the same loaded scene, so the second pass also checks that a live layout
  // adapts.
  for (Case k : {Case{1280, 720, 720.f / 1080.f}, Case{2400, 1080, 1.f}}) {
    Screen::SetSize(k.w, k.h);
    Step();
    const float W = static_cast<float>(k.w), H = static_cast<float>(k.h), s = k.s;
    std::string at = std::to_string(k.w) + "x" + std::to_string(k.h);
    // A: bottom-left, 40 units in.
    ExpectCorners("Canvas/A", {40 * s, 40 * s}, {240 * s, 140 * s}, at.c_str());
    // B: top-right, 20 and 30 units in.
    ExpectCorners("Canvas/B", {W - 320 * s, H - 150 * s}, {W - 20 * s, H - 30 * s}, at.c_str());
    // D: hangs 10 units below the middle of B's bottom edge.
    Vector2 dTop(W - 20 * s - 150 * s, H - 30 * s - 130 * s);
    // B's centre lies 20 + 150 = 170 units from the right edge and its bottom 30 + 120 = 150 from
    // the top; 10 more gives 160. D's pivot is its top middle, so it extends 50 units to each side
    // and 50 down from there.
    ExpectCorners("Canvas/B/D", {dTop.x - 50 * s, dTop.y - 50 * s}, {dTop.x + 50 * s, dTop.y}, at.c_str());
    // C: the whole canvas less 50 units all round.
    ExpectCorners("Canvas/C", {50 * s, 50 * s}, {W - 50 * s, H - 50 * s}, at.c_str());
    // The height stays 1080 units and the width varies: 1280 / (2/3) = 1920 on the first screen,
    // 2400 on the second.
    EXPECT_NEAR(Rect("Canvas").rect().width, W / s, 0.01f);
    EXPECT_NEAR(Rect("Canvas").rect().height, 1080.f, 0.01f);
    EXPECT_EQ(Rect("Canvas/A").anchoredPosition(), Vector2(40, 40)) << "anchored positions survive a new screen size";
  }
}

TEST_F(LayoutTest, PositionSetThroughTheTransformBecomesTheAnchoredPosition) {
  Build(kLayout);
  Step();
  RectTransform& a = Rect("Canvas/A");
  const float s = 720.f / 1080.f;
  a.transform().setPosition({100.f, 100.f, 0.f});  // screen pixels
  // A has its anchor and pivot at the bottom-left, so its offset is simply the pixel position
  // divided by the scale: 100 / (2/3) = 150 units.
  EXPECT_NEAR(a.anchoredPosition().x, 100.f / s, 1e-3f);
  EXPECT_NEAR(a.anchoredPosition().y, 100.f / s, 1e-3f);
  Screen::SetSize(2400, 1080);
  Step();
  // At this size a unit is one pixel, so the 150 units now show as 150 pixels.
  EXPECT_NEAR(a.GetWorldCorners()[0].x, 150.f, 1e-3f) << "still anchored to the corner at the new size";

  // The depth coordinate is the Transform's local z.
  a.setAnchoredPosition3D({10.f, 20.f, -5.f});
  EXPECT_EQ(a.transform().localPosition().z, -5.f);
  EXPECT_EQ(a.anchoredPosition(), Vector2(10, 20));

  // A copy made at a screen point stays there; a plain copy keeps the original's anchored position.
  GameObject* atPoint = Instantiate(a.gameObject(), Vector3(300.f, 200.f, 0.f), Quat::identity, &Rect("Canvas").transform());
  GameObject* plain = Instantiate(a.gameObject(), &Rect("Canvas").transform());
  Step();
  // The scale is 1 by now, and the copy keeps A's bottom-left pivot, so the requested point,
  // corner 0 and the anchored position agree.
  EXPECT_NEAR(atPoint->GetComponent<RectTransform>()->GetWorldCorners()[0].x, 300.f, 1e-3f);
  EXPECT_NEAR(atPoint->GetComponent<RectTransform>()->anchoredPosition().y, 200.f, 1e-3f);
  EXPECT_EQ(plain->GetComponent<RectTransform>()->anchoredPosition(), Vector2(10, 20));
}

TEST_F(LayoutTest, SizeFollowsStretchedAnchorsAndRotationTurnsCorners) {
  Build(CanvasJson(R"(
    {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0.25, 0], "anchorMax": [0.75, 0], "pivot": [0.5, 0],
                                    "sizeDelta": [0, 40]}],
     "children": [{"name": "Needle", "rotation": [0, 0, 90],
                   "components": [{"type": "RectTransform", "pivot": [0.5, 0], "sizeDelta": [10, 100]}]}]})"));
  Screen::SetSize(2400, 1080);
  Step();
  // The anchors span half of the 2400-unit canvas, and a sizeDelta of 0 adds nothing to that.
  EXPECT_FLOAT_EQ(Rect("Canvas/Bar").rect().width, 1200.f);
  RectTransform& bar = Rect("Canvas/Bar");
  bar.SetSizeWithCurrentAnchors(0, 600.f);
  // Axis 0 is horizontal. The anchors stay put, so sizeDelta takes up the difference: 600 wanted
  // less the 1200 span is -600.
  EXPECT_FLOAT_EQ(bar.sizeDelta.x, -600.f);
  EXPECT_FLOAT_EQ(bar.rect().width, 600.f);
  // A needle turned +90° about the view axis points left (counter-clockwise on screen).
  auto c = Rect("Canvas/Bar/Needle").GetWorldCorners();
  // Midpoints of the needle's own top and bottom edges. Only their difference is checked, so the
  // needle's place on the bar does not matter.
  Vector3 tipMid = (c[1] + c[2]) * 0.5f, base = (c[0] + c[3]) * 0.5f;
  EXPECT_NEAR(tipMid.x - base.x, -100.f, 1e-3f);
  EXPECT_NEAR(tipMid.y - base.y, 0.f, 1e-3f);
}

TEST(CanvasScaler, BlendsWidthAndHeightRatiosInLogSpace) {
  CanvasScaler s;
  s.uiScaleMode = ScaleMode::ScaleWithScreenSize;
  s.referenceResolution = {1920.f, 1080.f};
  struct Case {
    float w, h, match, factor;
  };
  // With match 0 the width ratio counts, with 1 the height ratio, and 0.5 gives their geometric
  // mean. For 2400 × 1080 the ratios are 1.25 and 1, so the result is about 1.118, where a plain
  // average would give 1.125.
  const Case cases[] = {{1280, 720, 0, 2.f / 3.f}, {1280, 720, 1, 2.f / 3.f}, {2400, 1080, 0, 1.25f},
                        {2400, 1080, 1, 1.f},      {2400, 1080, 0.5f, std::sqrt(1.25f)}, {960, 1080, 0.5f, std::sqrt(0.5f)}};
  for (const Case& c : cases) {
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.FactorFor(c.w, c.h), c.factor, 1e-5f) << c.w << "x" << c.h << " match " << c.match;
  }
  s.uiScaleMode = ScaleMode::ConstantPixelSize;
  s.scaleFactor = 2.f;
  // In this mode the screen size has no influence; the factor is used as set.
  EXPECT_FLOAT_EQ(s.FactorFor(1280, 720), 2.f);
  s.scaleFactor = 0.f;
  EXPECT_GT(s.FactorFor(1280, 720), 0.f) << "a zero factor would divide the layout by zero";
}

TEST_F(LayoutTest, BadLayoutDataNamesTheObjectAndField) {
  try {
    // The second anchor component is a string. The message has to give both the object's path and
    // the component's field.
    Build(CanvasJson(R"({"name": "A", "components": [{"type": "RectTransform", "anchorMin": [0, "x"]}]})"));
    FAIL() << "expected a load error";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Canvas/A"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("RectTransform.anchorMin"), std::string::npos) << e.what();
  }
  try {
    // The canvas itself carries the bad value here, so the scene is written out in full. The error
    // must mention an accepted spelling, not just reject "Overlay".
    Build(R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "renderMode": "Overlay"}]}]})");
    FAIL() << "expected a load error";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("ScreenSpaceOverlay"), std::string::npos) << e.what();
  }
}

}  // namespace
