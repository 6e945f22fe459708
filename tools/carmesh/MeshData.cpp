/*
 * Builds and edits triangle meshes whose primitives index into one shared set of vertex arrays.
 * Vertices are added first, and the indices returned then go into per-material triangle lists.
 * Normals and colours run parallel to the positions, so whatever adds, drops or reorders vertices
 * has to keep the arrays in step. Bounds, area and normals are computed afresh from positions and
 * indices on each call, with nothing cached.
 */
#include "carmesh/MeshData.h"

#include <cmath>
#include <unordered_map>

#include <glm/glm.hpp>

namespace carmesh {

// A new box starts inverted (min 1e30, max -1e30), so the first point sets both corners.
void Box3::Add(const glm::vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

size_t MeshData::triangleCount() const {
  size_t n = 0;
  for (const Primitive& p : primitives) n += p.indices.size() / 3;
  return n;
}

// Returns the index to use in AddTriangle. Colours are not extended here; Colorize or Append fills
// them in later.
uint32_t MeshData::AddVertex(const glm::vec3& p, const glm::vec3& n) {
  positions.push_back(p);
  normals.push_back(n);
  return static_cast<uint32_t>(positions.size() - 1);
}

// The reference points into the primitives vector, so a later call that adds a new material can
// invalidate it.
Primitive& MeshData::PrimitiveFor(const std::string& material) {
  for (Primitive& p : primitives)
    if (p.material == material) return p;
  primitives.push_back({material, {}});
  return primitives.back();
}

const Primitive* MeshData::FindPrimitive(const std::string& material) const {
  for (const Primitive& p : primitives)
    if (p.material == material) return &p;
  return nullptr;
}

void MeshData::AddTriangle(const std::string& material, uint32_t a, uint32_t b, uint32_t c) {
  auto& idx = PrimitiveFor(material).indices;
  idx.insert(idx.end(), {a, b, c});
}

void MeshData::Append(const MeshData& other) {
  // Taken before the insert: every incoming index shifts by this. With 4 vertices already here,
  // triangle (0, 1, 2) of the other mesh becomes (4, 5, 6).
  const uint32_t base = static_cast<uint32_t>(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  if (!other.colors.empty() || !colors.empty()) {
    // If either mesh has colours, the other's vertices get white, so that colour i still belongs
    // to vertex i. An uncoloured mesh of 4 vertices plus a coloured one of 3 ends with 4 white and
    // 3 copied colours.
    colors.resize(base, glm::vec4(1.f));
    if (other.colors.empty())
      colors.resize(positions.size(), glm::vec4(1.f));
    else
      colors.insert(colors.end(), other.colors.begin(), other.colors.end());
  }
  for (const Primitive& p : other.primitives) {
    auto& idx = PrimitiveFor(p.material).indices;
    for (uint32_t i : p.indices) idx.push_back(base + i);
  }
}

namespace {
struct KeyHash {
  size_t operator()(const glm::ivec3& k) const {
    return (static_cast<size_t>(k.x) * 73856093u) ^ (static_cast<size_t>(k.y) * 19349663u) ^
           (static_cast<size_t>(k.z) * 83492791u);
  }
};
}  // namespace

void MeshData::ComputeNormals() {
  // Weld by position at 0.05 mm so that duplicated vertices (material borders, pole rows) shade as one.
  std::unordered_map<glm::ivec3, uint32_t, KeyHash> slot;
  std::vector<uint32_t> group(positions.size());
  std::vector<glm::vec3> sum;
  for (size_t i = 0; i < positions.size(); ++i) {
    // 20000 cells per unit: x = 1.00001 and 1.00002 both round to 20000 and share a group, while
    // 1.00004 rounds to 20001.
    glm::ivec3 key(glm::round(positions[i] * 20000.f));
    auto [it, added] = slot.emplace(key, static_cast<uint32_t>(sum.size()));
    if (added) sum.emplace_back(0.f);
    group[i] = it->second;
  }
  for (const Primitive& p : primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
      uint32_t a = p.indices[t], b = p.indices[t + 1], c = p.indices[t + 2];
      // Left unnormalised: its length is twice the triangle's area, which gives the area
      // weighting.
      glm::vec3 f = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
      sum[group[a]] += f;
      sum[group[b]] += f;
      sum[group[c]] += f;
    }
  normals.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i) {
    glm::vec3 n = sum[group[i]];
    float l = glm::length(n);
    // The sum is zero for a vertex without triangles or where faces cancel out; pointing up avoids
    // dividing by zero.
    normals[i] = l > 1e-20f ? n / l : glm::vec3(0, 1, 0);
  }
}

void MeshData::RemoveDegenerate(float minArea) {
  // Old index to new index, -1 until a surviving triangle first uses the vertex. Survivors are
  // therefore renumbered in order of first use.
  std::vector<int64_t> remap(positions.size(), -1);
  std::vector<glm::vec3> pos, nor;
  std::vector<glm::vec4> col;
  auto keep = [&](uint32_t i) {
    if (remap[i] < 0) {
      remap[i] = static_cast<int64_t>(pos.size());
      pos.push_back(positions[i]);
      nor.push_back(i < normals.size() ? normals[i] : glm::vec3(0.f));
      if (!colors.empty()) col.push_back(colors[i]);
    }
    return static_cast<uint32_t>(remap[i]);
  };
  for (Primitive& p : primitives) {
    std::vector<uint32_t> out;
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
      uint32_t a = p.indices[t], b = p.indices[t + 1], c = p.indices[t + 2];
      if (a == b || b == c || a == c) continue;
      float area = 0.5f * glm::length(glm::cross(positions[b] - positions[a], positions[c] - positions[a]));
      // Written as a negation so that a NaN area is dropped as well.
      if (!(area > minArea)) continue;
      out.insert(out.end(), {keep(a), keep(b), keep(c)});
    }
    p.indices = std::move(out);
  }
  std::erase_if(primitives, [](const Primitive& p) { return p.indices.empty(); });
  // Replaced only after the loop, because the area tests and keep still read the old arrays
  // through old indices.
  positions = std::move(pos);
  normals = std::move(nor);
  colors = std::move(col);
}

void MeshData::Flip() {
  for (Primitive& p : primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) std::swap(p.indices[t + 1], p.indices[t + 2]);
  for (glm::vec3& n : normals) n = -n;
}

void MeshData::Translate(const glm::vec3& offset) {
  for (glm::vec3& p : positions) p += offset;
}

// An empty mesh gives the inverted box, for which empty() is true.
Box3 MeshData::Bounds() const {
  Box3 b;
  for (const glm::vec3& p : positions) b.Add(p);
  return b;
}

float MeshData::Area() const {
  // Summed in double so that many tiny triangles are not lost to rounding against a large total.
  double a = 0;
  for (const Primitive& p : primitives)
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3)
      a += 0.5 * glm::length(glm::cross(positions[p.indices[t + 1]] - positions[p.indices[t]],
                                        positions[p.indices[t + 2]] - positions[p.indices[t]]));
  return static_cast<float>(a);
}

}  // namespace carmesh
