/*
 * Generates simple meshes centred on the origin, with normals and texture coordinates. Each
 * generator adds vertices to a Builder, mostly as rings around the Y axis, joins them by index and
 * ends with Finish, which moves the arrays into a Mesh. Winding is settled in one place: Tri
 * compares each triangle with an outward hint and flips it if needed, so callers may pass corners
 * in either direction. Too small segment and ring counts are raised to the least that still forms
 * a shape.
 */
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace engine {

namespace {

/// Collects vertices and triangles; triangles are turned to face along a hint direction, so each
/// generator only says which way is out.
struct Builder {
  // Parallel arrays: index i in each describes the same vertex, so vertices are added through Add.
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> tri;

  uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
    Vector3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    // The cross product is twice the triangle's area, and its square is compared here. Where a
    // ring shrinks to a point, one triangle of each quad has no area and is dropped while the
    // other closes the surface.
    if (glm::dot(f, f) < 1e-14f) return;  // collapsed at a pole or tip
    if (glm::dot(f, outward) < 0.f) std::swap(b, c);
    tri.insert(tri.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vector3& outward) {
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
  // Moves the arrays out, so a Builder makes one mesh.
  std::shared_ptr<Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUVs(std::move(uv));
    m->SetTriangles(std::move(tri), 0);
    // Comes after the setters, since each of them marks the box stale; the first bounds() read
    // then finds it ready.
    m->RecalculateBounds();
    return m;
  }
};

constexpr float kTau = 6.28318530718f;

/// A ring of vertices around y at height y with radius r and the given normals.
void Ring(Builder& b, int segments, float r, float y, float v, const std::function<Vector3(float, float)>& normal) {
  // Adds segments + 1 vertices: the last repeats the first position with u = 1, so the texture
  // ends there instead of running backwards across the last segment.
  for (int j = 0; j <= segments; ++j) {
    float u = static_cast<float>(j) / static_cast<float>(segments);
    float phi = u * kTau;
    float c = std::cos(phi), s = std::sin(phi);
    b.Add({r * c, y, r * s}, normal(c, s), {u, v});
  }
}

void Disc(Builder& b, int segments, float r, float y, bool up) {
  Vector3 normal = up ? Vec3::up : Vec3::down;
  // Caps get their own vertices instead of sharing the wall's rim, because their normals point
  // along Y and the edge has to stay sharp.
  uint32_t center = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int j = 0; j <= segments; ++j) {
    float phi = kTau * static_cast<float>(j) / static_cast<float>(segments);
    float c = std::cos(phi), s = std::sin(phi);
    b.Add({r * c, y, r * s}, normal, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (int j = 0; j < segments; ++j) b.Tri(center, first + static_cast<uint32_t>(j), first + static_cast<uint32_t>(j) + 1, normal);
}

/// Grid rows between consecutive rings (each segments + 1 wide), turned outward from the axis point.
void Stitch(Builder& b, uint32_t ringA, uint32_t ringB, int segments, const std::function<Vector3(const Vector3&)>& out) {
  uint32_t w = static_cast<uint32_t>(segments) + 1;
  for (uint32_t j = 0; j < w - 1; ++j) {
    uint32_t a = ringA + j, bb = ringA + j + 1, c = ringB + j + 1, d = ringB + j;
    Vector3 mid = (b.v[a] + b.v[bb] + b.v[c] + b.v[d]) * 0.25f;
    b.Quad(a, bb, c, d, out(mid));
  }
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Box(const Vector3& size) {
  Builder b;
  Vector3 h = size * 0.5f;
  struct Face {
    Vector3 n, u, v;
  };
  // u × v = n, so that corners walked u then v wind outward.
  const Face faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
  for (const Face& f : faces) {
    // The products are taken per component, so each axis is scaled by its own half size. Four
    // vertices per face, 24 in all, keep the normals flat across the edges.
    Vector3 c = f.n * h, u = f.u * h, v = f.v * h;
    uint32_t i0 = b.Add(c - u - v, f.n, {0, 0});
    uint32_t i1 = b.Add(c + u - v, f.n, {1, 0});
    uint32_t i2 = b.Add(c + u + v, f.n, {1, 1});
    uint32_t i3 = b.Add(c - u + v, f.n, {0, 1});
    b.Quad(i0, i1, i2, i3, f.n);
  }
  return b.Finish("Box");
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  Builder b;
  std::vector<uint32_t> starts;
  // Goes from the top pole to the bottom one, so texture v falls from 1 to 0. With the minimum of
  // 2 rings there are three levels: pole, equator, pole.
  for (int i = 0; i <= rings; ++i) {
    float theta = Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
    float y = std::cos(theta), r = std::sin(theta);
    starts.push_back(static_cast<uint32_t>(b.v.size()));
    // The normal leaves the radius out and so has unit length at any size.
    Ring(b, segments, radius * r, radius * y, 1.f - static_cast<float>(i) / static_cast<float>(rings),
         [&](float c, float s) { return Vector3(r * c, y, r * s); });
  }
  for (int i = 0; i < rings; ++i)
    Stitch(b, starts[static_cast<size_t>(i)], starts[static_cast<size_t>(i) + 1], segments, [](const Vector3& p) { return p; });
  return b.Finish("Sphere");
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  float h = height * 0.5f;
  uint32_t bottom = static_cast<uint32_t>(b.v.size());
  Ring(b, segments, radius, -h, 0.f, [](float c, float s) { return Vector3(c, 0, s); });
  uint32_t top = static_cast<uint32_t>(b.v.size());
  Ring(b, segments, radius, h, 1.f, [](float c, float s) { return Vector3(c, 0, s); });
  // The hint drops y, so it points straight away from the axis.
  Stitch(b, bottom, top, segments, [](const Vector3& p) { return Vector3(p.x, 0, p.z); });
  Disc(b, segments, radius, h, true);
  Disc(b, segments, radius, -h, false);
  return b.Finish("Cylinder");
}

// `height` is the full height including both caps: radius 0.5 and height 2 leave a straight part
// from -0.5 to 0.5. A height below twice the radius gives a sphere of that radius.
std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments) {
  segments = std::max(3, segments);
  int half = std::max(2, segments / 4);  // rings per hemisphere
  // Must not go below zero, because the clamp further down needs its lower limit not to exceed its
  // upper one.
  float body = std::max(0.f, height * 0.5f - radius);
  Builder b;
  std::vector<uint32_t> starts;
  for (int i = 0; i <= 2 * half + 1; ++i) {
    // Rings 0..half: top hemisphere; half+1..2·half+1: bottom hemisphere (the equator ring twice).
    bool topHalf = i <= half;
    // Repeats the equator's angle for the first bottom ring. The two equator rings differ only in
    // their offset, and stitching them makes the straight wall; with no straight part, its
    // triangles collapse and are dropped.
    int k = topHalf ? i : i - 1;
    float theta = Mathf::PI * 0.5f * static_cast<float>(k) / static_cast<float>(half);
    float y = std::cos(theta), r = std::sin(theta);
    float offset = topHalf ? body : -body;
    float total = height > 0.f ? height : 1.f;
    starts.push_back(static_cast<uint32_t>(b.v.size()));
    Ring(b, segments, radius * r, radius * y + offset, 0.5f + (radius * y + offset) / total,
         [&](float c, float s) { return Vector3(r * c, y, r * s); });
  }
  for (size_t i = 0; i + 1 < starts.size(); ++i)
    Stitch(b, starts[i], starts[i + 1], segments, [body](const Vector3& p) {
      // Subtracts the nearest point of the inner axis segment, which gives a horizontal hint on
      // the wall and one from the cap's centre on the caps.
      return p - Vector3(0, std::clamp(p.y, -body, body), 0);
    });
  return b.Finish("Capsule");
}

std::shared_ptr<Mesh> Primitives::Plane(const Vector2& size, int segments) {
  segments = std::max(1, segments);
  Builder b;
  uint32_t w = static_cast<uint32_t>(segments) + 1;
  for (int i = 0; i <= segments; ++i)
    for (int j = 0; j <= segments; ++j) {
      float u = static_cast<float>(j) / static_cast<float>(segments), v = static_cast<float>(i) / static_cast<float>(segments);
      // Texture coordinates are in units of size, not 0 to 1: a 4 by 2 plane ends at (4, 2), so a
      // repeating texture keeps its scale on planes of different sizes.
      b.Add({(u - 0.5f) * size.x, 0.f, (v - 0.5f) * size.y}, Vec3::up, {u * size.x, v * size.y});
    }
  for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i)
    for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j)
      b.Quad(i * w + j, i * w + j + 1, (i + 1) * w + j + 1, (i + 1) * w + j, Vec3::up);
  return b.Finish("Plane");
}

std::shared_ptr<Mesh> Primitives::Cone(float radius, float height, int segments) {
  segments = std::max(3, segments);
  Builder b;
  float h = height * 0.5f;
  float len = std::sqrt(radius * radius + height * height);
  // The side normal is perpendicular to the slope: radius 3 and height 4 give a slant of 5, so the
  // normal is 0.8 outward and 0.6 up. A cone without any size falls back to horizontal normals.
  float ny = len > 0.f ? radius / len : 0.f, nr = len > 0.f ? height / len : 1.f;
  uint32_t base = static_cast<uint32_t>(b.v.size());
  Ring(b, segments, radius, -h, 0.f, [&](float c, float s) { return Vector3(nr * c, ny, nr * s); });
  uint32_t tip = static_cast<uint32_t>(b.v.size());
  // One tip vertex per segment keeps each side's normal pointing its own way.
  Ring(b, segments, 0.f, h, 1.f, [&](float c, float s) { return Vector3(nr * c, ny, nr * s); });
  for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
    Vector3 mid = (b.v[base + j] + b.v[base + j + 1]) * 0.5f;
    // A horizontal hint is enough, as only the sign of its dot product with the face counts.
    b.Tri(base + j, base + j + 1, tip + j, Vector3(mid.x, 0, mid.z));
  }
  Disc(b, segments, radius, -h, false);
  return b.Finish("Cone");
}

}  // namespace engine
