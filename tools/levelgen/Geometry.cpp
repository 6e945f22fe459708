/*
 * Collects coloured, textured triangles sorted by material and turns them into an engine mesh. The
 * solid shapes are broken down into Quad and Triangle, which add their own vertices through Vertex
 * and file indices under a material through Indices. Positions, normals, UVs and colours are
 * parallel arrays shared by all materials, so they must grow together. Append merges a finished
 * geometry into another at a given place, and ToMesh writes one submesh per material in order of
 * first use.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

#include "Pieces.h"
#include "engine/render/Mesh.h"

namespace levelgen {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Turns a direction about the vertical axis by yaw in degrees, leaving y alone. At yaw 90, +z
// becomes +x and +x becomes -z. Use this for normals and Apply for points, since only Apply adds
// the position.
glm::vec3 Place::Rotate(const glm::vec3& d) const {
  // Positive yaw turns +z toward +x (the engine's rule).
  float s = std::sin(glm::radians(yaw)), c = std::cos(glm::radians(yaw));
  return {d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
}

glm::vec3 Place::Apply(const glm::vec3& local) const { return position + Rotate(local); }

// Adds one entry to each of the four arrays and returns its index. Nothing is shared between
// faces, which is what keeps their edges hard and their UVs separate. The normal is stored as
// given, so callers normalise it first.
uint32_t Geometry::Vertex(const glm::vec3& p, const glm::vec3& n, const Rgba& c) {
  // Planar UVs in metres along the face's main axis.
  glm::vec3 a = glm::abs(n);
  // The largest normal component picks the plane: floors use (x, z), walls facing x use (z, y) and
  // walls facing z use (x, y). Ties favour y, then x, so a 45 degree slope is mapped like a floor.
  glm::vec2 uv = a.y >= a.x && a.y >= a.z ? glm::vec2(p.x, p.z) : a.x >= a.z ? glm::vec2(p.z, p.y) : glm::vec2(p.x, p.y);
  positions_.push_back(p);
  normals_.push_back(n);
  uvs_.push_back(uv);
  colors_.push_back(c);
  return static_cast<uint32_t>(positions_.size() - 1);
}

std::vector<uint32_t>& Geometry::Indices(const std::string& material) {
  auto it = indices_.find(material);
  if (it == indices_.end()) {
    // The map alone would not tell which material came first, so the name is recorded here once.
    // Both containers must hold the same names, because ToMesh and Append look up each entry of
    // order_ in the map.
    order_.push_back(material);
    it = indices_.emplace(material, std::vector<uint32_t>{}).first;
  }
  return it->second;
}

// The normal decides which side is the front, so corners may come in either order; it must not
// have zero length.
void Geometry::Triangle(const std::string& material, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                        const glm::vec3& normal, const Rgba& color) {
  glm::vec3 n = glm::normalize(normal);
  uint32_t ia = Vertex(a, n, color), ib = Vertex(b, n, color), ic = Vertex(c, n, color);
  auto& idx = Indices(material);
  // Compares the winding with the normal and swaps b and c if they disagree. For a = (0, 0, 0), b
  // = (1, 0, 0), c = (0, 0, 1) the cross product points down, so with an upward normal the
  // triangle is stored as a, c, b.
  if (glm::dot(glm::cross(b - a, c - a), n) >= 0.f) idx.insert(idx.end(), {ia, ib, ic});
  else idx.insert(idx.end(), {ia, ic, ib});
}

// Corners must follow the outline, in either direction, because the quad is split along the
// diagonal a to c. The winding is judged from a, b and c alone and applied to both halves.
void Geometry::Quad(const std::string& material, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                    const glm::vec3& d, const glm::vec3& normal, const Rgba& color) {
  glm::vec3 n = glm::normalize(normal);
  uint32_t ia = Vertex(a, n, color), ib = Vertex(b, n, color), ic = Vertex(c, n, color), id = Vertex(d, n, color);
  auto& idx = Indices(material);
  if (glm::dot(glm::cross(b - a, c - a), n) >= 0.f) idx.insert(idx.end(), {ia, ib, ic, ia, ic, id});
  else idx.insert(idx.end(), {ia, ic, ib, ia, id, ic});
}

// The place marks the centre of the bottom face, not of the box: size (2, 3, 4) spans x from -1 to
// 1, y from 0 to 3 and z from -2 to 2. That is why y is scaled by the full size while x and z use
// the half.
void Geometry::Box(const std::string& material, const Place& place, const glm::vec3& size, const Rgba& color, bool skipBottom) {
  glm::vec3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return place.Apply({x * h.x, y * size.y, z * h.z}); };
  glm::vec3 X = place.Rotate({1, 0, 0}), Z = place.Rotate({0, 0, 1}), Y(0, 1, 0);
  Quad(material, P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), Y, color);
  if (!skipBottom) Quad(material, P(-1, 0, -1), P(1, 0, -1), P(1, 0, 1), P(-1, 0, 1), -Y, color);
  Quad(material, P(1, 0, -1), P(1, 0, 1), P(1, 1, 1), P(1, 1, -1), X, color);
  Quad(material, P(-1, 0, -1), P(-1, 0, 1), P(-1, 1, 1), P(-1, 1, -1), -X, color);
  Quad(material, P(-1, 0, 1), P(1, 0, 1), P(1, 1, 1), P(-1, 1, 1), Z, color);
  Quad(material, P(-1, 0, -1), P(1, 0, -1), P(1, 1, -1), P(-1, 1, -1), -Z, color);
}

void Geometry::BoxMinMax(const std::string& material, const glm::vec3& mn, const glm::vec3& mx, const Rgba& color, bool skipBottom) {
  // Matches Box's origin at the bottom centre: corners (0, 1, 0) and (4, 3, 2) give position (2,
  // 1, 1) and size (4, 2, 2).
  Place p{{(mn.x + mx.x) * 0.5f, mn.y, (mn.z + mx.z) * 0.5f}, 0.f};
  Box(material, p, mx - mn, color, skipBottom);
}

// Rises along local +z, from the ground at -length / 2 to full height at +length / 2, centred on
// the place. The underside is left open.
void Geometry::Wedge(const std::string& material, const Place& place, float width, float length, float height, const Rgba& color) {
  float w = width * 0.5f, l = length * 0.5f;
  auto P = [&](float x, float y, float z) { return place.Apply({x, y, z}); };
  glm::vec3 X = place.Rotate({1, 0, 0}), Z = place.Rotate({0, 0, 1});
  // At right angles to the rise (0, height, length), since the two products cancel: length *
  // height - height * length = 0.
  glm::vec3 slope = glm::normalize(place.Rotate({0, length, -height}));
  Quad(material, P(-w, 0, -l), P(w, 0, -l), P(w, height, l), P(-w, height, l), slope, color);
  Quad(material, P(-w, 0, l), P(w, 0, l), P(w, height, l), P(-w, height, l), Z, color);
  Triangle(material, P(w, 0, -l), P(w, 0, l), P(w, height, l), X, color);
  Triangle(material, P(-w, 0, -l), P(-w, 0, l), P(-w, height, l), -X, color);
}

// The ridge runs along local z above the place, whose height is that of the wall tops. The gable
// triangles stay at the walls while the roof sheets pass them by the overhang.
void Geometry::GableRoof(const std::string& roofMaterial, const std::string& gableMaterial, const Place& place, float width,
                         float length, float height, float overhang, const Rgba& roofColor, const Rgba& gableColor) {
  float w = width * 0.5f, l = length * 0.5f, o = overhang;
  // With width 8, height 3 and overhang 0.4 this is 3 * 0.4 / 4 = 0.3, so the eaves end 0.3 m
  // below the wall tops.
  float drop = height * o / w;  // the eaves run on down the roof's slope
  auto P = [&](float x, float y, float z) { return place.Apply({x, y, z}); };
  glm::vec3 Z = place.Rotate({0, 0, 1});
  glm::vec3 nl = glm::normalize(place.Rotate({-height, w, 0})), nr = glm::normalize(place.Rotate({height, w, 0}));
  Quad(roofMaterial, P(-w - o, -drop, -l - o), P(0, height, -l - o), P(0, height, l + o), P(-w - o, -drop, l + o), nl, roofColor);
  Quad(roofMaterial, P(w + o, -drop, -l - o), P(0, height, -l - o), P(0, height, l + o), P(w + o, -drop, l + o), nr, roofColor);
  // Undersides of the overhang, so the roof is not paper-thin from below.
  Quad(roofMaterial, P(-w - o, -drop, -l - o), P(0, height - 0.001f, -l - o), P(0, height - 0.001f, l + o), P(-w - o, -drop, l + o), -nl, Shade(roofColor, 0.6f));
  // The undersides meet the upper sheets at the eaves but sit 1 mm lower at the ridge, so the two
  // do not lie in the same plane.
  Quad(roofMaterial, P(w + o, -drop, -l - o), P(0, height - 0.001f, -l - o), P(0, height - 0.001f, l + o), P(w + o, -drop, l + o), -nr, Shade(roofColor, 0.6f));
  Triangle(gableMaterial, P(-w, 0, l), P(w, 0, l), P(0, height, l), Z, gableColor);
  Triangle(gableMaterial, P(-w, 0, -l), P(w, 0, -l), P(0, height, -l), -Z, gableColor);
}

// Stands on base, the centre of its lower end, and needs at least 3 segments. Caps closes only the
// top; the bottom stays open.
void Geometry::Cylinder(const std::string& material, const glm::vec3& base, float radius, float height, int segments,
                        const Rgba& color, bool caps) {
  for (int i = 0; i < segments; ++i) {
    float a0 = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2.f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    // The direction halfway between the two edges, giving each side one flat normal. With 12
    // segments the first points 15 degrees from +z.
    glm::vec3 n = glm::normalize(d0 + d1);
    glm::vec3 p0 = base + d0 * radius, p1 = base + d1 * radius, up(0, height, 0);
    Quad(material, p0, p1, p1 + up, p0 + up, n, color);
    if (caps) Triangle(material, base + up, p0 + up, p1 + up, {0, 1, 0}, color);
  }
}

void Geometry::Cone(const std::string& material, const glm::vec3& base, float radius, float topRadius, float height, int segments,
                    const Rgba& color) {
  glm::vec3 up(0, height, 0);
  for (int i = 0; i < segments; ++i) {
    float a0 = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float a1 = 2.f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    glm::vec3 mid = glm::normalize(d0 + d1);
    // Tilts the normal by the slant: radius 2, top radius 1 and height 3 give 3 parts outward to 1
    // part up. Equal radii leave it horizontal.
    glm::vec3 n = glm::normalize(mid * height + glm::vec3(0, radius - topRadius, 0));
    glm::vec3 b0 = base + d0 * radius, b1 = base + d1 * radius;
    // With no top to speak of, a quad would have two coinciding corners, so the side becomes a
    // triangle and the lid is left out.
    if (topRadius <= 1e-4f) {
      Triangle(material, b0, b1, base + up, n, color);
    } else {
      glm::vec3 t0 = base + up + d0 * topRadius, t1 = base + up + d1 * topRadius;
      Quad(material, b0, b1, t1, t0, n, color);
      Triangle(material, base + up, t0, t1, {0, 1, 0}, color);
    }
  }
}

void Geometry::Beam(const std::string& material, const glm::vec3& from, const glm::vec3& to, float thickness, const Rgba& color) {
  glm::vec3 axis = to - from;
  float len = glm::length(axis);
  // Without a usable length the division below has no direction to give, so such a beam adds
  // nothing.
  if (len < 1e-4f) return;
  glm::vec3 f = axis / len;
  // The cross product with the up axis vanishes for a vertical beam, so steep ones take the x axis
  // as their side instead.
  glm::vec3 side = std::abs(f.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
  glm::vec3 up = glm::normalize(glm::cross(f, side));
  float t = thickness * 0.5f;
  // The corners go round the square section, so neighbours bound one side face and their sum
  // points out of it: c[0] + c[1] leaves only the up part.
  glm::vec3 c[4] = {side * t + up * t, -side * t + up * t, -side * t - up * t, side * t - up * t};
  for (int i = 0; i < 4; ++i) {
    glm::vec3 a = c[i], b = c[(i + 1) % 4];
    Quad(material, from + a, from + b, to + b, to + a, glm::normalize(a + b), color);
  }
  Quad(material, to + c[0], to + c[1], to + c[2], to + c[3], f, color);
  Quad(material, from + c[0], from + c[1], from + c[2], from + c[3], -f, color);
}

void Geometry::Append(const Geometry& other, const Place& place) {
  // Must be taken before any vertex is added, as it shifts the other geometry's indices: with 100
  // vertices already here, its index 3 becomes 103.
  uint32_t base = static_cast<uint32_t>(positions_.size());
  for (size_t i = 0; i < other.positions_.size(); ++i) {
    positions_.push_back(place.Apply(other.positions_[i]));
    glm::vec3 n = place.Rotate(other.normals_[i]);
    normals_.push_back(n);
    // UVs are redone in world metres so that a moved piece keeps its texture scale.
    glm::vec3 a = glm::abs(n), p = positions_.back();
    uvs_.push_back(a.y >= a.x && a.y >= a.z ? glm::vec2(p.x, p.z) : a.x >= a.z ? glm::vec2(p.z, p.y) : glm::vec2(p.x, p.y));
    colors_.push_back(other.colors_[i]);
  }
  for (const std::string& m : other.order_) {
    // Triangles join an existing material's list, and a new material goes to the end of the order.
    // The winding can be copied unchanged because a turn about y does not mirror.
    auto& idx = Indices(m);
    for (uint32_t i : other.indices_.at(m)) idx.push_back(base + i);
  }
}

size_t Geometry::triangleCount() const {
  size_t n = 0;
  for (const auto& [m, idx] : indices_) n += idx.size() / 3;
  return n;
}

std::vector<std::string> Geometry::materials() const { return order_; }

std::pair<glm::vec3, glm::vec3> Geometry::Bounds() const {
  // Without this, an empty geometry would return the inverted starting values of 1e30 and -1e30.
  if (positions_.empty()) return {glm::vec3(0.f), glm::vec3(0.f)};
  glm::vec3 mn(1e30f), mx(-1e30f);
  for (const auto& p : positions_) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  return {mn, mx};
}

std::shared_ptr<engine::Mesh> Geometry::ToMesh(const std::string& name) const {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = name;
  mesh->SetVertices(positions_);
  mesh->SetNormals(normals_);
  mesh->SetUVs(uvs_);
  std::vector<engine::Color> colors;
  colors.reserve(colors_.size());
  for (const auto& c : colors_) colors.emplace_back(c.x, c.y, c.z, c.w);
  mesh->SetColors(std::move(colors));
  // An empty geometry still gets one submesh. Otherwise submesh s belongs to order_[s], the same
  // order materials() returns, so a renderer's materials have to be listed that way.
  mesh->SetSubMeshCount(static_cast<int>(std::max<size_t>(1, order_.size())));
  for (size_t s = 0; s < order_.size(); ++s) mesh->SetTriangles(indices_.at(order_[s]), static_cast<int>(s));
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace levelgen
