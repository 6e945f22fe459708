// Cutting UI geometry to a mask's rectangle: what lies inside is kept untouched, what lies outside is
// dropped, and a cut triangle keeps its texture coordinates and colours interpolated at the cut.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/UIClip.h"

using namespace engine;
using namespace engine::ui;

namespace {

UIMesh Quad(float x0, float y0, float x1, float y1) {
  UIMesh m;
  UIMesh::Vertex v;
  auto at = [&](float x, float y, float u, float w, Color c) {
    UIMesh::Vertex o = v;
    o.position = Vector3(x, y, 0.f);
    o.uv = Vector2(u, w);
    o.color = c;
    return o;
  };
  Color red(1, 0, 0, 1), blue(0, 0, 1, 1);
  m.AddQuad(at(x0, y0, 0, 0, red), at(x0, y1, 0, 1, red), at(x1, y1, 1, 1, blue), at(x1, y0, 1, 0, blue));
  return m;
}

float Area(const UIMesh& m) {
  float a = 0.f;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vector3 p = m.vertices[m.indices[i]].position, q = m.vertices[m.indices[i + 1]].position,
            r = m.vertices[m.indices[i + 2]].position;
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

TEST(UiClip, KeepsInsideDropsOutsideAndInterpolatesAtTheCut) {
  UIMesh scratch;
  const Matrix4x4 identity(1.f);

  UIMesh inside = Quad(10, 10, 20, 20);
  ASSERT_TRUE(detail::ClipToRect(inside, identity, Rect(0, 0, 100, 100), scratch));
  EXPECT_EQ(inside.vertices.size(), 4u) << "untouched";

  UIMesh outside = Quad(110, 10, 120, 20);
  EXPECT_FALSE(detail::ClipToRect(outside, identity, Rect(0, 0, 100, 100), scratch));
  EXPECT_TRUE(outside.empty());

  // A 100 × 100 quad (u 0..1, red to blue left to right) cut to x 25..75: half the area is left, and
  // the vertices on the cut lines carry u 0.25 and 0.75 and the colour a quarter of the way across.
  UIMesh cut = Quad(0, 0, 100, 100);
  ASSERT_TRUE(detail::ClipToRect(cut, identity, Rect(25, -10, 50, 120), scratch));
  EXPECT_NEAR(Area(cut), 5000.f, 1e-2f);
  for (const auto& v : cut.vertices) {
    EXPECT_GE(v.position.x, 25.f - 1e-4f);
    EXPECT_LE(v.position.x, 75.f + 1e-4f);
    EXPECT_NEAR(v.uv.x, v.position.x / 100.f, 1e-5f);
    EXPECT_NEAR(v.color.b, v.position.x / 100.f, 1e-5f);
  }

  // The rectangle is taken in the mask's space: a mask moved 50 to the right (its world-to-local
  // moves points 50 to the left) keeps x 50..100 of the quad.
  UIMesh moved = Quad(0, 0, 100, 100);
  Matrix4x4 worldToMask = glm::translate(Matrix4x4(1.f), Vector3(-50.f, 0.f, 0.f));
  ASSERT_TRUE(detail::ClipToRect(moved, worldToMask, Rect(0, 0, 100, 100), scratch));
  EXPECT_NEAR(Area(moved), 5000.f, 1e-2f);
  for (const auto& v : moved.vertices) EXPECT_GE(v.position.x, 50.f - 1e-4f);
}

}  // namespace
