// Geometry of images and text: fills cover the share of the rect they should, sliced borders keep
// their size, text wraps, truncates, fits and aligns, effects add outlines and shadows, canvas groups
// fade everything below them, and font names resolve through the fonts list.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using namespace engine::ui;
using crumple_test::CanvasJson;

namespace {

// Builds one image or text element per scene from JSON, changes its fields directly and has
// BuildMesh write the geometry into the fixture's shared mesh, which the tests then measure. Sizes
// are in layout units around the element's pivot, so a 200-unit-wide image spans x -100 to 100.
// Coverage is checked by summed triangle area, placement by the bounding box, and effects by
// vertex counts, order and attributes. Fields keep their values from one step to the next, so
// later checks in a test depend on what earlier ones set.
float Area(const UIMesh& m) {
  float a = 0.f;
  // Adding 2 to i, rather than subtracting it from the unsigned size, keeps an empty mesh from
  // wrapping around; its area is 0.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vector3 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position, r = m.vertices[m.indices[i + 2]].position;
    // Half the cross product of two edges. The absolute value makes winding irrelevant, but
    // overlapping triangles count twice, so a correct total also means the fill does not cover
    // itself.
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

struct Box {
  // Starts inside out so that the first vertex sets both corners. An empty mesh leaves it that
  // way, with min above max.
  Vector2 min{1e9f}, max{-1e9f};
};
Box BoundsOf(const UIMesh& m) {
  Box b;
  for (const auto& v : m.vertices) {
    b.min = glm::min(b.min, Vector2(v.position));
    b.max = glm::max(b.max, Vector2(v.position));
  }
  return b;
}

class GraphicsTest : public crumple_test::UiTest {
 protected:
  Image& MakeImage(Vector2 size) {
    Build(CanvasJson(R"({"name": "I", "components": [{"type": "RectTransform", "sizeDelta": [)" + std::to_string(size.x) + "," +
                     std::to_string(size.y) + R"(]}, {"type": "Image"}]})"));
    return Get<Image>("Canvas/I");
  }
  // The fields are pasted as raw JSON members after a comma, so the string needs at least one
  // member and no trailing comma.
  Text& MakeText(const std::string& fields, Vector2 size = {300, 200}) {
    Build(CanvasJson(R"({"name": "T", "components": [{"type": "RectTransform", "sizeDelta": [)" + std::to_string(size.x) + "," +
                     std::to_string(size.y) + R"(]}, {"type": "Text", )" + fields + "}]}"));
    return Get<Text>("Canvas/T");
  }
  UIMesh mesh;
};

TEST_F(GraphicsTest, FillsCoverTheirShareOfTheRect) {
  Image& img = MakeImage({200, 100});
  img.type = ImageType::Filled;
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
  };
  // The meaning of origin depends on the method: 0 and 1 are left and right for a horizontal fill,
  // while a radial fill starts at the bottom for 0.
  const Case cases[] = {{FillMethod::Horizontal, 0, true, 0.25f}, {FillMethod::Horizontal, 1, true, 0.7f},
                        {FillMethod::Vertical, 0, true, 0.5f},    {FillMethod::Radial360, 0, true, 0.1f},
                        {FillMethod::Radial360, 0, true, 0.25f},  {FillMethod::Radial360, 2, false, 0.6f},
                        {FillMethod::Radial360, 3, true, 0.875f}, {FillMethod::Radial360, 1, true, 1.f}};
  for (const Case& c : cases) {
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    img.BuildMesh(mesh, 1.f);
    // Radial sweeps are even in the sprite's unit square, so the covered area of a rect is exact at
    // quarter turns and close in between.
    float expected = 200.f * 100.f * c.amount;
    // A multiple of a quarter turn leaves no remainder: 0.25 * 4 = 1, so 5000 must match within 1.
    // An amount of 0.1 leaves 0.4, so its 2000 may be off by 300.
    float tolerance = c.method == FillMethod::Radial360 && std::fmod(c.amount * 4.f, 1.f) != 0.f ? 0.15f * expected : 1.f;
    EXPECT_NEAR(Area(mesh), expected, tolerance) << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
  }
  // Left-origin horizontal fill starts at the left edge; a right origin hugs the right edge.
  img.fillMethod = FillMethod::Horizontal;
  img.fillOrigin = 0;
  img.fillAmount = 0.25f;
  img.BuildMesh(mesh, 1.f);
  // A quarter of 200 is 50 units, so the fill ends at -100 + 50 = -50; from the right edge it
  // begins at 100 - 50 = 50.
  EXPECT_FLOAT_EQ(BoundsOf(mesh).max.x, -50.f);
  img.fillOrigin = 1;
  img.BuildMesh(mesh, 1.f);
  EXPECT_FLOAT_EQ(BoundsOf(mesh).min.x, 50.f);
  // Clockwise from the bottom, a quarter fills the lower-left quadrant of a square gauge.
  img.fillMethod = FillMethod::Radial360;
  img.fillOrigin = 0;
  // The sweep direction is still clockwise from the last table entry.
  img.fillAmount = 0.25f;
  img.BuildMesh(mesh, 1.f);
  Box b = BoundsOf(mesh);
  EXPECT_NEAR(b.max.x, 0.f, 1e-3f);
  EXPECT_NEAR(b.max.y, 0.f, 1e-3f);
  img.fillAmount = 0.f;
  img.BuildMesh(mesh, 1.f);
  // The mesh still held the quarter fill, so building with amount 0 has to clear the old geometry
  // too.
  EXPECT_TRUE(mesh.empty());
}

TEST_F(GraphicsTest, SlicedBordersKeepTheirSizeAndShrinkTogether) {
  Image& img = MakeImage({300, 100});
  img.sprite = std::make_shared<Texture>(64, 64);
  img.type = ImageType::Sliced;
  img.border = Vector4(16.f);
  img.pixelsPerUnitMultiplier = 0.5f;  // a 16-texel border is 32 units wide
  img.BuildMesh(mesh, 1.f);
  // Three columns by three rows of quads, six indices each. Without the centre, eight quads
  // remain.
  ASSERT_EQ(mesh.indices.size(), 9u * 6u);
  // The bottom-left corner quad: 32 × 32 units, sampling the sprite's first 16 texels.
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x - mesh.vertices[0].position.x, 32.f);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y - mesh.vertices[0].position.y, 32.f);
  // Vertices 0 and 2 are opposite corners of the first quad, and 16 of 64 texels is u 0.25.
  EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 0.25f);
  img.fillCenter = false;
  img.BuildMesh(mesh, 1.f);
  EXPECT_EQ(mesh.indices.size(), 8u * 6u);
  Rect("Canvas/I").sizeDelta = {300.f, 40.f};  // shorter than two 32-unit borders
  img.BuildMesh(mesh, 1.f);
  // Two 32-unit borders need 64 units but only 40 are there, so both shrink by 40/64 to 20.
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y - mesh.vertices[0].position.y, 20.f);
}

TEST_F(GraphicsTest, PreserveAspectFitsTheSpriteInsideTheRect) {
  Image& img = MakeImage({300, 100});
  img.sprite = std::make_shared<Texture>(50, 50);
  img.preserveAspect = true;
  img.BuildMesh(mesh, 1.f);
  Box b = BoundsOf(mesh);
  // The square sprite is limited by the height: 100 / 50 = 2 is smaller than 300 / 50 = 6, so it
  // is drawn 100 × 100.
  EXPECT_FLOAT_EQ(b.max.x - b.min.x, 100.f);
  EXPECT_FLOAT_EQ(b.min.x, -50.f) << "centred on the pivot";
}

TEST_F(GraphicsTest, TextWrapsTruncatesFitsAndAligns) {
  Text& t = MakeText(R"("text": "Crash into everything and keep going", "fontSize": 30)", {300, 200});
  EXPECT_EQ(t.visibleLineCount(), 3) << "wraps at spaces";
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  // No mesh is built and no frame runs between changing a field and asking, so the line count has
  // to follow the current fields at once.
  EXPECT_EQ(t.visibleLineCount(), 1);
  EXPECT_GT(t.preferredWidth(), 300.f);
  t.horizontalOverflow = HorizontalWrapMode::Wrap;
  Rect("Canvas/T").sizeDelta = {300.f, 80.f};
  EXPECT_EQ(t.visibleLineCount(), 2) << "lines that do not fit below the top are dropped";
  t.verticalOverflow = VerticalWrapMode::Overflow;
  EXPECT_EQ(t.visibleLineCount(), 3);

  // Best fit: the largest whole size that fits the rect, limited to [min, max].
  t.verticalOverflow = VerticalWrapMode::Truncate;
  t.text = "88";
  Rect("Canvas/T").sizeDelta = {300.f, 100.f};
  t.resizeTextForBestFit = true;
  t.resizeTextMinSize = 10.f;
  t.resizeTextMaxSize = 200.f;
  float fitted = t.fittedFontSize();
  EXPECT_GT(fitted, 50.f);
  // Ascent and descent are in ems, descent being negative below the baseline. Multiplied by the
  // fitted size, their difference is the line height, which must stay within the rect's 100 units.
  EXPECT_LE(t.activeFont()->ascent() - t.activeFont()->descent(), 100.f / fitted + 1e-4f);
  t.resizeTextMaxSize = 20.f;
  // More than 50 would fit, so the maximum alone decides here.
  EXPECT_FLOAT_EQ(t.fittedFontSize(), 20.f);

  // Alignment: centred text sits around the middle of the rect; right-aligned text ends at its edge.
  t.resizeTextForBestFit = false;
  t.fontSize = 40.f;
  t.alignment = TextAnchor::MiddleCenter;
  t.BuildMesh(mesh, 1.f);
  Box b = BoundsOf(mesh);
  EXPECT_NEAR((b.min.x + b.max.x) * 0.5f, 0.f, 3.f);
  EXPECT_NEAR((b.min.y + b.max.y) * 0.5f, 0.f, 6.f);
  t.alignment = TextAnchor::LowerRight;
  t.BuildMesh(mesh, 1.f);
  EXPECT_NEAR(BoundsOf(mesh).max.x, 150.f, 6.f) << "the glyph quads include their distance-field margin";
  // The rect is 100 high, so its bottom edge lies at y -50.
  EXPECT_LT(BoundsOf(mesh).min.y, -50.f + 1.f);
}

TEST_F(GraphicsTest, Utf8SymbolsAndBadBytes) {
  Text& t = MakeText(R"("text": "\u2190 km/h \u26a0", "fontSize": 30)");
  t.BuildMesh(mesh, 1.f);
  // Six glyphs: the arrow, k, m, the slash, h and the warning sign.
  EXPECT_EQ(mesh.vertices.size(), 4u * 6u) << "one quad per drawn glyph, none for spaces";
  LogCapture log;
  // "B" is a separate literal because a hex escape takes every hex digit that follows, and B is
  // one.
  t.text = std::string("A\xff\xfe") + "B" + "\xe2\x86";  // stray bytes and a cut sequence
  t.BuildMesh(mesh, 1.f);
  // Only A and B are certain to be drawn, two quads; how many boxes the bad bytes give is left
  // open.
  EXPECT_GE(mesh.vertices.size(), 8u);
  t.text = "\xf0\x9f\x9a\x97";  // a code point DejaVu lacks: the missing-glyph box, logged once
  t.BuildMesh(mesh, 1.f);
  t.BuildMesh(mesh, 1.f);
  int warnings = 0;
  // Counts only records naming this code point, so messages about the earlier bad bytes do not
  // matter.
  for (const auto& r : log.records()) warnings += r.message.find("U+1F697") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(GraphicsTest, OutlineShadowAndGroupAlpha) {
  Text& t = MakeText(R"("text": "A", "fontSize": 40, "color": [1, 1, 1, 0.5])");
  t.BuildMesh(mesh, 1.f);
  ASSERT_EQ(mesh.vertices.size(), 4u);
  auto* shadow = t.gameObject().AddComponent<Shadow>();
  shadow->effectColor = Color(0.f, 0.f, 0.f, 1.f);
  shadow->effectDistance = {3.f, -3.f};
  auto* outline = t.gameObject().AddComponent<Outline>();
  outline->effectColor = Color(1.f, 0.f, 0.f, 1.f);
  outline->effectDistance = {2.f, 2.f};
  t.BuildMesh(mesh, 1.f);
  // One shadow quad and one glyph quad. A text outline adds no geometry; it travels in the
  // vertices' outline colour and params.
  ASSERT_EQ(mesh.vertices.size(), 8u);
  // The shadow comes first so that it is drawn behind the glyph. These references point into the
  // mesh and must not be used after it is built again.
  const auto &shadowV = mesh.vertices[0], &glyphV = mesh.vertices[4];
  EXPECT_FLOAT_EQ(shadowV.position.x - glyphV.position.x, 3.f);
  EXPECT_FLOAT_EQ(shadowV.color.a, 0.5f) << "the shadow follows the text's alpha";
  EXPECT_EQ(shadowV.outlineColor.r, 0.f) << "the shadow's outline band stays shadow-coloured";
  EXPECT_EQ(glyphV.outlineColor.r, 1.f);
  // The outline width is converted from layout units to ems and then to distance-field units: 2 /
  // 40 is 0.05 em.
  EXPECT_NEAR(glyphV.params.y, 2.f * Font::distanceUnitsPerEm() / 40.f, 1e-5f);
  EXPECT_EQ(mesh.indices[6], 4u) << "the text's indices moved past the shadow's vertices";

  auto* group = GameObject::Find("Canvas")->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  auto* inner = t.gameObject().AddComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  // Nested groups multiply, 0.5 * 0.5 = 0.25, until the inner one ignores its parents and only its
  // own 0.5 counts.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(t.gameObject()), 0.25f);
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaOf(t.gameObject()), 0.5f);
  t.BuildMesh(mesh, CanvasGroup::AlphaOf(t.gameObject()));
  // The text's own alpha 0.5 times the group alpha 0.5 passed in.
  EXPECT_FLOAT_EQ(mesh.vertices[4].color.a, 0.25f);

  Image& img = MakeImage({50, 50});
  img.gameObject().AddComponent<Outline>();
  img.BuildMesh(mesh, 1.f);
  // Unlike text, an image has its outline made of geometry: four copies and the original give five
  // quads.
  EXPECT_EQ(mesh.vertices.size(), 5u * 4u) << "four offset copies behind the image";
}

TEST_F(GraphicsTest, FontsAreNamedNotPathed) {
  std::string error;
  EXPECT_NE(Font::LoadAsset(Json("DejaVuSans-Bold"), *assets, error), nullptr) << error;
  for (const char* bad : {"../../etc/passwd", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "NoSuchFont"}) {
    // Cleared each time so that a message left from the previous name cannot satisfy the search
    // below.
    error.clear();
    EXPECT_EQ(Font::LoadAsset(Json(bad), *assets, error), nullptr) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
  // The same file is one font, whichever runtime asks.
  std::string e2;
  auto a = Font::LoadAsset(Json("DejaVuSans-Bold"), *assets, error);
  auto b = Font::LoadFile(Font::SystemFontDirectory() + "/DejaVuSans-Bold.ttf", e2);
  // Compares pointers: loading by name and loading by full path must share one font object.
  EXPECT_EQ(a.get(), b.get());
}

}  // namespace
