/*
 * Builds the geometry of a sprite or plain coloured rectangle. PopulateMesh takes the element's
 * rect, narrows it when the aspect is to be kept, and passes it to one of three builders: a single
 * quad, a nine-part grid with fixed borders, or a partial fill. Simple and Filled place vertices
 * through At, which ties position and texture coordinate to the same normalised point, so a
 * partial fill crops the sprite instead of squeezing it.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

// A specialisation has to be declared before any use that would instantiate it, so both name
// tables stand ahead of Reflect.
template <>
struct engine::EnumNames<engine::ui::ImageType> {
  static constexpr std::pair<engine::ui::ImageType, const char*> values[] = {
      {engine::ui::ImageType::Simple, "Simple"}, {engine::ui::ImageType::Sliced, "Sliced"}, {engine::ui::ImageType::Filled, "Filled"}};
};
template <>
struct engine::EnumNames<engine::ui::FillMethod> {
  static constexpr std::pair<engine::ui::FillMethod, const char*> values[] = {{engine::ui::FillMethod::Horizontal, "Horizontal"},
                                                                             {engine::ui::FillMethod::Vertical, "Vertical"},
                                                                             {engine::ui::FillMethod::Radial360, "Radial360"}};
};

namespace engine::ui {

namespace {
/// A vertex at a point of `r` given in 0..1 of the rect, sampling the same point of the sprite
/// (texture rows run from the top, so v is flipped).
UIMesh::Vertex At(const Rect& r, const Vector2& n, const Color& c) {
  UIMesh::Vertex v;
  v.position = Vector3(r.x + r.width * n.x, r.y + r.height * n.y, 0.f);
  v.uv = Vector2(n.x, 1.f - n.y);
  v.color = c;
  return v;
}
}  // namespace

void Image::Reflect(Fields<Image>& f) {
  f.Inherit<Graphic>();
  f("sprite", &Image::sprite)("imageType", &Image::type)("preserveAspect", &Image::preserveAspect)("fillMethod", &Image::fillMethod)(
      "fillAmount", &Image::fillAmount)("fillClockwise", &Image::fillClockwise)("fillOrigin", &Image::fillOrigin)(
      "border", &Image::border)("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier)("fillCenter", &Image::fillCenter);
}

// Makes one layout unit equal one texture pixel; pixelsPerUnitMultiplier plays no part. Without a
// sprite the size is left alone.
void Image::SetNativeSize() {
  if (!sprite) return;
  RectTransform& rt = rectTransform();
  rt.SetSizeWithCurrentAnchors(0, static_cast<float>(sprite->width()));
  rt.SetSizeWithCurrentAnchors(1, static_cast<float>(sprite->height()));
}

void Image::PopulateMesh(UIMesh& mesh) const {
  Rect r = rectTransform().rect();
  if (preserveAspect && sprite && sprite->width() > 0 && sprite->height() > 0 && r.width > 0.f && r.height > 0.f) {
    float aspect = static_cast<float>(sprite->width()) / static_cast<float>(sprite->height());
    Vector2 pivot = rectTransform().pivot;
    // The spare length is shared out by the pivot: a square sprite in a 200 × 100 rect with
    // pivot.x 0.5 becomes 100 wide and moves right by 50.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    }
  }
  switch (type) {
    case ImageType::Simple: Simple(mesh, r); break;
    case ImageType::Sliced: Sliced(mesh, r); break;
    case ImageType::Filled: Filled(mesh, r); break;
  }
}

void Image::Simple(UIMesh& mesh, Rect r) const {
  mesh.AddQuad(At(r, {0, 0}, color), At(r, {0, 1}, color), At(r, {1, 1}, color), At(r, {1, 0}, color));
}

void Image::Sliced(UIMesh& mesh, Rect r) const {
  if (!sprite || sprite->width() <= 0 || sprite->height() <= 0 || border == Vector4(0.f)) {
    Simple(mesh, r);
    return;
  }
  const float tw = static_cast<float>(sprite->width()), th = static_cast<float>(sprite->height());
  const float ppu = pixelsPerUnitMultiplier > 0.f ? pixelsPerUnitMultiplier : 1.f;
  // Border sizes in layout units, shrunk together when the rect is too small for them.
  float l = border.x / ppu, b = border.y / ppu, rr = border.z / ppu, t = border.w / ppu;
  // Borders of 30 and 30 in a rect 40 wide scale by 40/60 to 20 each. The texture coordinates
  // below keep the full border, so the corner art shrinks instead of being cut.
  float sx = l + rr > r.width && l + rr > 0.f ? r.width / (l + rr) : 1.f;
  float sy = b + t > r.height && b + t > 0.f ? r.height / (b + t) : 1.f;
  l *= sx, rr *= sx, b *= sy, t *= sy;
  const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
  const float us[4] = {0.f, border.x / tw, 1.f - border.z / tw, 1.f};
  const float vs[4] = {1.f, 1.f - border.y / th, border.w / th, 0.f};  // rows from the top
  for (int yi = 0; yi < 3; ++yi)
    for (int xi = 0; xi < 3; ++xi) {
      if (xi == 1 && yi == 1 && !fillCenter) continue;
      // A zero border, or borders that use up the whole rect, leaves empty strips that need no
      // quad.
      if (xs[xi + 1] - xs[xi] <= 0.f || ys[yi + 1] - ys[yi] <= 0.f) continue;
      auto v = [&](int x, int y) {
        UIMesh::Vertex out;
        out.position = Vector3(xs[x], ys[y], 0.f);
        out.uv = Vector2(us[x], vs[y]);
        out.color = color;
        return out;
      };
      mesh.AddQuad(v(xi, yi), v(xi, yi + 1), v(xi + 1, yi + 1), v(xi + 1, yi));
    }
}

void Image::Filled(UIMesh& mesh, Rect r) const {
  const float amount = Mathf::Clamp01(fillAmount);
  if (amount <= 0.f) return;
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    Vector2 lo(0.f), hi(1.f);
    int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    // An origin of 1 fills from the far end: amount 0.25 covers 0.75 to 1. Other values fill from
    // the low end.
    if (fillOrigin == 1) lo[axis] = 1.f - amount;
    else hi[axis] = amount;
    mesh.AddQuad(At(r, lo, color), At(r, {lo.x, hi.y}, color), At(r, hi, color), At(r, {hi.x, lo.y}, color));
    return;
  }
  // Radial360: a fan from the centre through points on the square's edge, from the origin's direction
  // around by amount × 360°, with a point at every corner passed.
  const float startDeg[4] = {-90.f, 0.f, 90.f, 180.f};  // bottom, right, top, left (counter-clockwise angles)
  float a0 = startDeg[std::clamp(fillOrigin, 0, 3)];
  float sweep = amount * 360.f * (fillClockwise ? -1.f : 1.f);
  // Dividing by the larger component pushes the direction out to the unit square, so 45° lands on
  // the corner (1, 1). Angles are measured in normalised space, and At stretches the result to the
  // rect, so corners stay exact when it is not square.
  auto edge = [](float deg) {
    float rad = deg * Mathf::Deg2Rad;
    Vector2 d(std::cos(rad), std::sin(rad));
    float m = std::max(std::abs(d.x), std::abs(d.y));
    return Vector2(0.5f) + d * (0.5f / m);
  };
  std::vector<float> angles{a0};
  // Corners lie at 45° + k·90°; visit those strictly inside the sweep, in sweep order.
  float dir = sweep < 0.f ? -1.f : 1.f;
  // The first corner past a0 in the sweep direction: from −90° that is −45° counter-clockwise and
  // −135° clockwise.
  float first = dir > 0.f ? std::floor((a0 - 45.f) / 90.f + 1.f) * 90.f + 45.f : std::ceil((a0 - 45.f) / 90.f - 1.f) * 90.f + 45.f;
  // The small tolerance drops a corner that coincides with the end of the sweep, which is added
  // separately below. Half a turn clockwise from the bottom gives −90, −135, −225 and −270, hence
  // three triangles.
  for (float c = first; (c - a0) * dir < std::abs(sweep) - 1e-4f; c += 90.f * dir) angles.push_back(c);
  angles.push_back(a0 + sweep);
  uint32_t centre = mesh.AddVertex(At(r, {0.5f, 0.5f}, color));
  uint32_t prev = mesh.AddVertex(At(r, edge(angles[0]), color));
  for (size_t i = 1; i < angles.size(); ++i) {
    uint32_t cur = mesh.AddVertex(At(r, edge(angles[i]), color));
    mesh.AddTriangle(centre, prev, cur);
    prev = cur;
  }
}

}  // namespace engine::ui
