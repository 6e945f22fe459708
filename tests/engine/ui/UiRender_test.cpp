// The UI drawn by the renderer's overlay hook, read back pixel by pixel: screen-space canvases over the
// scene in sorting order, distance-field text with hard edges, world-space canvases hidden behind
// scene geometry, and the UI shader in both GLSL dialects.
#include <epoxy/gl.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/gl/BuiltinShaders.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRenderer.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using crumple_test::Rgb;

namespace {

class UiRenderTest : public crumple_test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ui = &ui::UISystem::Install(*runtime);
    Build(R"({"objects": [{"name": "Camera", "tag": "MainCamera", "position": [0, 0, -5],
        "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]}]})");
  }
  ui::UISystem* ui = nullptr;
};

TEST_F(UiRenderTest, ScreenCanvasesDrawOverTheSceneInSortingOrder) {
  // 160 × 120 target, no scaler: one unit is one pixel. A red square at the bottom-left, a
  // half-transparent white one over it from a canvas sorted above, a blue one from a canvas below.
  Build(R"({"objects": [
    {"name": "Top", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
      {"name": "Veil", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [10, 10], "sizeDelta": [20, 20]}, {"type": "Image", "color": [1, 1, 1, 0.5]}]}]},
    {"name": "Bottom", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": [
      {"name": "Red", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [0, 0], "sizeDelta": [40, 40]}, {"type": "Image", "color": [1, 0, 0, 1]}]}]},
    {"name": "Lowest", "components": [{"type": "Canvas", "sortingOrder": 0}], "children": [
      {"name": "Blue", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "sizeDelta": [60, 60]}, {"type": "Image", "color": [0, 0, 1, 1]}]}]}
  ]})");
  Frame();
  Rgb red = At(5, H - 5), veiled = At(15, H - 15), blue = At(50, H - 50), clear = At(100, 20);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.b, 0);
  EXPECT_NEAR(veiled.r, 255, 1);
  EXPECT_NEAR(veiled.g, 128, 2) << "alpha blended over the red";
  EXPECT_EQ(blue.b, 255);
  EXPECT_EQ(clear.sum(), 0);
  EXPECT_GE(ui->stats().drawCalls, 3);
}

TEST_F(UiRenderTest, GlyphEdgesAreSharpAtLargeAndSmallSizes) {
  Build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Big", "components": [{"type": "RectTransform", "sizeDelta": [160, 120]},
      {"type": "Text", "text": "I", "fontSize": 100, "alignment": "MiddleCenter"}]}]}]})");
  Frame();
  // Across the middle row: background, then the stem of the I, then background, with at most one
  // blended pixel at each edge.
  int lit = 0, partial = 0;
  for (int x = 0; x < W; ++x) {
    int v = At(x, H / 2).r;
    lit += v > 240;
    partial += v > 15 && v <= 240;
  }
  EXPECT_GE(lit, 8) << "the stem of a 100-pixel I is about 14 pixels wide";
  EXPECT_LE(partial, 2);
  auto& text = *GameObject::Find("Canvas/Big")->GetComponent<ui::Text>();
  text.fontSize = 12.f;
  text.text = "Hill 88";
  Frame();
  int bright = CountBrighterThan(600);
  EXPECT_GT(bright, 10) << "small text still has solid pixels";
}

TEST_F(UiRenderTest, AMaskCutsItsChildrenAtItsEdges) {
  // One unit is one pixel. A 40 × 40 mask at the bottom-left holds a red 100 × 100 image centred on
  // its top-right corner: red shows only in the mask's top-right quarter (x 20..40, y 20..40).
  Build(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Mask", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "sizeDelta": [40, 40]}, {"type": "RectMask"}],
     "children": [{"name": "Red", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
       "sizeDelta": [40, 40]}, {"type": "Image", "color": [1, 0, 0, 1]}]}]}]}]})");
  Frame();
  // At() counts rows from the top: screen y 30 is row H - 30.
  EXPECT_EQ(At(30, H - 30).r, 255) << "inside the mask";
  EXPECT_EQ(At(10, H - 30).sum(), 0) << "left of the image";
  EXPECT_EQ(At(45, H - 30).sum(), 0) << "cut at the mask's right edge";
  EXPECT_EQ(At(30, H - 45).sum(), 0) << "cut at its top edge";
  EXPECT_EQ(At(39, H - 39).r, 255) << "up to the edge";
}

TEST_F(UiRenderTest, WorldCanvasIsHiddenBehindSceneGeometry) {
  Build(R"({"objects": [
    {"name": "Label", "position": [0, 0, 0], "scale": 0.01, "components": [{"type": "Canvas", "renderMode": "WorldSpace", "faceCamera": true},
       {"type": "RectTransform", "sizeDelta": [200, 200]}],
     "children": [{"name": "Panel", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                   {"type": "Image", "color": [0, 1, 0, 1]}]}]},
    {"name": "Wall", "position": [1, 0, -1], "components": [{"type": "MeshFilter", "mesh": {"primitive": "box", "size": [1, 3, 0.1]}},
       {"type": "MeshRenderer", "materials": [{"color": [1, 0, 0], "unlit": true}]}]}
  ]})");
  Frame();
  Camera* cam = Camera::main();
  Rgb centre = AtScreen(cam->WorldToScreenPoint({-0.5f, 0.f, 0.f}));  // the label, left half: in view
  Rgb covered = AtScreen(cam->WorldToScreenPoint({0.8f, 0.f, -1.f}));  // in front: the wall hides the label
  EXPECT_GT(centre.g, 200);
  EXPECT_EQ(centre.r, 0);
  EXPECT_GT(covered.r, 200);
  EXPECT_LT(covered.g, 30);
}

TEST_F(UiRenderTest, UiShaderBuildsInBothDialects) {
  bool esOnDesktop = !epoxy_is_desktop_gl() || epoxy_has_gl_extension("GL_ARB_ES3_compatibility");
  for (bool gles : {false, true}) {
    if (gles && !esOnDesktop) continue;
    if (!gles && !epoxy_is_desktop_gl()) continue;
    std::string log;
    GLuint shaders[3] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    const char* bodies[3] = {ui::kUiVertex, ui::kUiFragment, ui::kUiFragment};
    const char* defines[3] = {"", "", "#define UI_GLYPHS 1\n"};
    for (int i = 0; i < 3; ++i) {
      const char* parts[] = {gl::Preamble(gles), defines[i], bodies[i]};
      glShaderSource(shaders[i], 3, parts, nullptr);
      glCompileShader(shaders[i]);
      GLint ok = 0;
      glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &ok);
      char buf[2048] = {};
      if (!ok) glGetShaderInfoLog(shaders[i], sizeof buf, nullptr, buf);
      log += buf;
      glDeleteShader(shaders[i]);
    }
    EXPECT_EQ(log, "") << (gles ? "GLSL ES 300" : "GLSL 330");
  }
}

}  // namespace
