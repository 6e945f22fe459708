/*
 * Appends triangle meshes of simple solids to a caller's MeshData, and turns a surface patch into
 * a solid panel. The solids grow in local pieces first, so that normals, flips and the removal of
 * flat triangles touch the new vertices and not what the mesh already holds; Append then merges
 * them. Some shapes build on others: a tube works out frames along its path and hands a circle to
 * the sweep, and an ellipsoid is a revolved unit sphere stretched afterwards. Outward facing comes
 * either from the order in which corners are listed or from comparing a triangle with a known
 * direction.
 */
#include "carmesh/Shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include <glm/glm.hpp>

namespace carmesh {

namespace {
constexpr float kPi = 3.14159265358979f;

// Signed volume of a closed piece (positive when it faces outwards).
double SignedVolume(const MeshData& m) {
  // Each triangle spans a tetrahedron with the origin, of signed volume a · (b × c) / 6. Over a
  // closed, consistently wound surface the parts outside the solid cancel. The sum runs in double
  // because that cancelling would eat float precision.
  double v = 0;
  for (const Primitive& p : m.primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3)
      v += glm::dot(glm::dvec3(m.positions[p.indices[t]]),
                    glm::cross(glm::dvec3(m.positions[p.indices[t + 1]]), glm::dvec3(m.positions[p.indices[t + 2]])));
  return v / 6;
}

// Adds the triangle so that its winding agrees with n, swapping b and c when the cross product
// points the other way. n needs only a direction, not unit length; a flat triangle gives 0 and
// keeps the order it came in.
void AddFacing(MeshData& m, const std::string& mat, uint32_t a, uint32_t b, uint32_t c, const glm::vec3& n) {
  glm::vec3 f = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(f, n) >= 0)
    m.AddTriangle(mat, a, b, c);
  else
    m.AddTriangle(mat, a, c, b);
}
}  // namespace

// Each face gets four vertices of its own, 24 in all, so neighbouring faces share no normal and
// the edges stay hard. The rotation must keep lengths, as it is applied to the normals without
// renormalising.
void AddBox(MeshData& mesh, const std::string& material, const glm::vec3& center, const glm::vec3& h,
            const glm::mat3& rotation) {
  MeshData piece;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      glm::vec3 n(0.f);
      n[axis] = static_cast<float>(sign);
      // The other two axes in cyclic order, so u × v points along +axis; for the negative face
      // AddFacing reverses the triangles.
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      uint32_t idx[4];
      // Corners run round the face as (−,−), (+,−), (+,+), (−,+) in (u, v), so 0-1-2 and 0-2-3
      // split it along one diagonal.
      for (int k = 0; k < 4; ++k) {
        glm::vec3 p(0.f);
        p[axis] = sign * h[axis];
        p[u] = (k == 0 || k == 3 ? -1.f : 1.f) * h[u];
        p[v] = (k < 2 ? -1.f : 1.f) * h[v];
        idx[k] = piece.AddVertex(center + rotation * p, rotation * n);
      }
      AddFacing(piece, material, idx[0], idx[1], idx[2], rotation * n);
      AddFacing(piece, material, idx[0], idx[2], idx[3], rotation * n);
    }
  mesh.Append(piece);
}

// Lays out one ring of vertices per profile point, the angle running from +y towards +z, and joins
// neighbouring rings with quads. Nothing here checks the facing: it follows from the direction of
// the profile alone, so reversing the points turns the surface inside out.
void AddRevolved(MeshData& mesh, const std::string& material, const std::vector<glm::vec2>& profile, int segments,
                 bool closed) {
  MeshData piece;
  const size_t n = profile.size();
  const int cols = segments;
  for (const glm::vec2& p : profile)
    for (int j = 0; j < cols; ++j) {
      float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(cols);
      piece.AddVertex({p.x, p.y * std::cos(a), p.y * std::sin(a)});
    }
  // The column wraps, so the last quad of a ring reuses column 0 and the seam has no doubled
  // vertices to break the smooth normals.
  auto id = [&](size_t k, int j) { return static_cast<uint32_t>(k * static_cast<size_t>(cols) + static_cast<size_t>(j % cols)); };
  // A closed profile has one more edge, from the last point back to the first: 8 points give 8
  // edges closed and 7 open.
  const size_t edges = closed ? n : n - 1;
  for (size_t k = 0; k < edges; ++k) {
    size_t k1 = (k + 1) % n;
    for (int j = 0; j < cols; ++j) {
      uint32_t A = id(k, j), B = id(k1, j), C = id(k1, j + 1), D = id(k, j + 1);
      piece.AddTriangle(material, A, B, D);
      piece.AddTriangle(material, B, C, D);
    }
  }
  // A profile point on the axis (r = 0) squeezes its whole ring into one spot, so one triangle of
  // each quad there has no area. These go before the normals are computed, since they have no
  // direction to contribute.
  piece.RemoveDegenerate(1e-12f);
  piece.ComputeNormals();
  mesh.Append(piece);
}

// Normals come straight from the angles, so shading is smooth whatever the step counts. At i = j =
// 0 the next i leads towards +y and the next j towards +z, and y × z is +x, the outward side; the
// listed order therefore needs no facing test.
void AddTorus(MeshData& mesh, const std::string& material, float R, float r, int major, int minor,
              const glm::mat3& rotation, const glm::vec3& offset) {
  MeshData piece;
  for (int i = 0; i < major; ++i)
    for (int j = 0; j < minor; ++j) {
      float th = 2 * kPi * i / major, ph = 2 * kPi * j / minor;
      glm::vec3 radial(std::cos(th), std::sin(th), 0);
      glm::vec3 n = radial * std::cos(ph) + glm::vec3(0, 0, std::sin(ph));
      piece.AddVertex(offset + rotation * (radial * R + n * r), rotation * n);
    }
  // Both indices wrap, which closes the ring and the tube: with major 4 and minor 3, id(4, 0) is
  // vertex 0 again.
  auto id = [&](int i, int j) { return static_cast<uint32_t>((i % major) * minor + (j % minor)); };
  for (int i = 0; i < major; ++i)
    for (int j = 0; j < minor; ++j) {
      piece.AddTriangle(material, id(i, j), id(i + 1, j), id(i, j + 1));
      piece.AddTriangle(material, id(i + 1, j), id(i + 1, j + 1), id(i, j + 1));
    }
  mesh.Append(piece);
}

// Side and caps are separate meshes with separate vertices, because the rim needs a radial normal
// for the side and an axial one for the cap. The cap at z1 is taken to face +z, so z0 must be the
// smaller value.
void AddCylinderZ(MeshData& mesh, const std::string& material, float radius, float z0, float z1, int segments,
                  const glm::mat3& rotation, const glm::vec3& offset) {
  MeshData side, caps;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < segments; ++j) {
      float a = 2 * kPi * j / segments;
      glm::vec3 n(std::cos(a), std::sin(a), 0);
      side.AddVertex(offset + rotation * (n * radius + glm::vec3(0, 0, k ? z1 : z0)), rotation * n);
    }
  for (int j = 0; j < segments; ++j) {
    uint32_t a = static_cast<uint32_t>(j), b = static_cast<uint32_t>((j + 1) % segments);
    uint32_t c = b + static_cast<uint32_t>(segments), d = a + static_cast<uint32_t>(segments);
    // The direction at the middle of the facet, half a step on, is the outward reference for both
    // of its triangles.
    glm::vec3 n = rotation * glm::vec3(std::cos(2 * kPi * (j + 0.5f) / segments), std::sin(2 * kPi * (j + 0.5f) / segments), 0);
    AddFacing(side, material, a, b, c, n);
    AddFacing(side, material, a, c, d, n);
  }
  for (int k = 0; k < 2; ++k) {
    glm::vec3 n = rotation * glm::vec3(0, 0, k ? 1.f : -1.f);
    uint32_t centre = caps.AddVertex(offset + rotation * glm::vec3(0, 0, k ? z1 : z0), n);
    uint32_t first = static_cast<uint32_t>(caps.positions.size());
    for (int j = 0; j < segments; ++j) {
      float a = 2 * kPi * j / segments;
      caps.AddVertex(offset + rotation * glm::vec3(std::cos(a) * radius, std::sin(a) * radius, k ? z1 : z0), n);
    }
    for (int j = 0; j < segments; ++j)
      AddFacing(caps, material, centre, first + static_cast<uint32_t>(j), first + static_cast<uint32_t>((j + 1) % segments), n);
  }
  mesh.Append(side);
  mesh.Append(caps);
}

// Places a scaled copy of the outline at each path point and joins consecutive copies. side and up
// need one entry per path point, and the path at least two points, since the caps take their
// directions from its first and last segments.
void AddSweep(MeshData& mesh, const std::string& material, const std::vector<glm::vec3>& path,
              const std::vector<glm::vec3>& side, const std::vector<glm::vec3>& up,
              const std::vector<glm::vec2>& outline, const std::function<glm::vec2(size_t)>& scale) {
  MeshData piece, caps;
  const size_t n = path.size(), m = outline.size();
  glm::vec2 mid(0.f);
  // The mean of the outline points is the hub of both cap fans, so the outline should be convex,
  // or at least fully visible from that point.
  for (const glm::vec2& o : outline) mid += o / static_cast<float>(m);
  for (size_t i = 0; i < n; ++i) {
    glm::vec2 s = scale(i);
    for (const glm::vec2& o : outline) {
      glm::vec2 q = o * s;
      piece.AddVertex(path[i] + side[i] * q.x + up[i] * q.y);
    }
  }
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t k = 0; k < m; ++k) {
      auto id = [&](size_t a, size_t b) { return static_cast<uint32_t>(a * m + b % m); };
      piece.AddTriangle(material, id(i, k), id(i + 1, k), id(i, k + 1));
      piece.AddTriangle(material, id(i + 1, k), id(i + 1, k + 1), id(i, k + 1));
    }
  for (size_t end : {size_t(0), n - 1}) {
    glm::vec2 s = scale(end);
    uint32_t centre = caps.AddVertex(path[end] + side[end] * (mid.x * s.x) + up[end] * (mid.y * s.y));
    uint32_t first = static_cast<uint32_t>(caps.positions.size());
    for (const glm::vec2& o : outline) {
      glm::vec2 q = o * s;
      caps.AddVertex(path[end] + side[end] * q.x + up[end] * q.y);
    }
    glm::vec3 outward = end == 0 ? path[0] - path[1] : path[n - 1] - path[n - 2];
    for (size_t k = 0; k < m; ++k)
      AddFacing(caps, material, centre, first + static_cast<uint32_t>(k), first + static_cast<uint32_t>((k + 1) % m), outward);
  }
  // Orient the tube by the caps (whose facing is known), then merge.
  MeshData whole = piece;
  whole.Append(caps);
  if (SignedVolume(whole) < 0) piece.Flip();
  // Tube and caps get their normals apart from each other, which keeps the end edges hard. This
  // follows the flip, as the normals depend on the winding.
  piece.RemoveDegenerate(1e-12f);
  piece.ComputeNormals();
  caps.RemoveDegenerate(1e-12f);
  caps.ComputeNormals();
  mesh.Append(piece);
  mesh.Append(caps);
}

// Consecutive path points must differ, and the path may not double straight back, or a vector of
// zero length would be normalised. radii counts only when it has one entry per point; otherwise
// radius holds throughout.
void AddTube(MeshData& mesh, const std::string& material, const std::vector<glm::vec3>& path, float radius, int sides,
             const std::vector<float>& radii) {
  const size_t n = path.size();
  if (n < 2) return;
  std::vector<glm::vec3> side(n), up(n);
  glm::vec3 t0 = glm::normalize(path[1] - path[0]);
  // The starting reference must not be nearly parallel to the path, so a steep first segment (|y|
  // of 0.9 or more) uses the x axis instead of y.
  glm::vec3 ref = std::abs(t0.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  glm::vec3 u = glm::normalize(ref - t0 * glm::dot(ref, t0));
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 a = i > 0 ? path[i] - path[i - 1] : path[1] - path[0];
    glm::vec3 b = i + 1 < n ? path[i + 1] - path[i] : a;
    // At a bend the section stands square to the bisector of the incoming and outgoing directions;
    // the two ends use their single segment.
    glm::vec3 t = glm::normalize(glm::normalize(a) + glm::normalize(b));
    u = glm::normalize(u - t * glm::dot(u, t));  // parallel transport: no twist
    up[i] = u;
    side[i] = glm::cross(u, t);
  }
  std::vector<glm::vec2> circle;
  for (int k = 0; k < sides; ++k) {
    float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
    circle.push_back({std::cos(a), std::sin(a)});
  }
  AddSweep(mesh, material, path, side, up, circle, [&](size_t i) {
    float r = radii.size() == n ? radii[i] : radius;
    return glm::vec2(r, r);
  });
}

// The unit sphere is revolved in a local piece, so the loop below stretches and places only its
// own vertices.
void AddEllipsoid(MeshData& mesh, const std::string& material, const glm::vec3& center, const glm::vec3& radii,
                  const glm::mat3& rotation, int segments) {
  MeshData piece;
  const int rings = std::max(4, segments / 2);
  std::vector<glm::vec2> profile;  // a unit sphere's outline in (x, r), counter-clockwise from +x
  for (int i = 0; i <= rings; ++i) {
    float a = kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({std::cos(a), std::sin(a)});
  }
  AddRevolved(piece, material, profile, segments, false);
  for (size_t i = 0; i < piece.positions.size(); ++i) {
    piece.positions[i] = center + rotation * (piece.positions[i] * radii);
    // Normals divide by the radii where positions multiply, to stay square to the stretched
    // surface: with radii (2, 1, 1), the normal (0.71, 0.71, 0) becomes about (0.45, 0.89, 0). A
    // zero radius is not allowed.
    piece.normals[i] = glm::normalize(rotation * (piece.normals[i] / radii));
  }
  mesh.Append(piece);
}

MeshData Thicken(const MeshData& skin, float thickness, const std::string& innerMaterial,
                 const std::string& rimMaterial) {
  MeshData out = skin;
  // The inner skin keeps the skin's vertex numbering, which lets the rim look up inner.positions
  // with skin indices. Its triangles swap two corners to face the other way.
  MeshData inner;
  inner.positions.reserve(skin.positions.size());
  for (size_t i = 0; i < skin.positions.size(); ++i)
    inner.AddVertex(skin.positions[i] - skin.normals[i] * thickness, -skin.normals[i]);
  for (const Primitive& p : skin.primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3)
      inner.AddTriangle(innerMaterial, p.indices[t], p.indices[t + 2], p.indices[t + 1]);

  // Open border: edges used by one triangle, found by position (vertices are split along materials).
  std::map<std::tuple<int, int, int>, uint32_t> weld;
  std::vector<uint32_t> canon(skin.positions.size());
  for (size_t i = 0; i < skin.positions.size(); ++i) {
    // Rounds to a grid of 1/20000, 0.05 mm in metres, so that copies of one point get the same
    // key; the first vertex seen there stands for all of them.
    glm::ivec3 k(glm::round(skin.positions[i] * 20000.f));
    canon[i] = weld.emplace(std::make_tuple(k.x, k.y, k.z), static_cast<uint32_t>(i)).first->second;
  }
  std::unordered_map<uint64_t, int> uses;
  // The smaller index goes in the upper half, so 3→7 and 7→3, as two neighbours walk their common
  // edge, count as one edge.
  auto key = [](uint32_t a, uint32_t b) { return (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b); };
  for (const Primitive& p : skin.primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) ++uses[key(canon[p.indices[t + e]], canon[p.indices[t + (e + 1) % 3]])];

  MeshData rim;
  for (const Primitive& p : skin.primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        uint32_t a = p.indices[t + e], b = p.indices[t + (e + 1) % 3];
        if (uses[key(canon[a], canon[b])] != 1) continue;
        // Each border edge gets four new vertices, separate from both skins, which keeps the rim's
        // edges hard. Going A, Bi, B along the triangle's own edge direction faces the strip away
        // from the patch.
        uint32_t A = rim.AddVertex(skin.positions[a]), B = rim.AddVertex(skin.positions[b]);
        uint32_t Ai = rim.AddVertex(inner.positions[a]), Bi = rim.AddVertex(inner.positions[b]);
        rim.AddTriangle(rimMaterial, A, Bi, B);
        rim.AddTriangle(rimMaterial, A, Ai, Bi);
      }
  rim.ComputeNormals();
  out.Append(inner);
  out.Append(rim);
  return out;
}

}  // namespace carmesh
