#include "damage/DamageMeshData.h"

#include <algorithm>

namespace kit {

using engine::Vector3;

namespace {

/// Vertex → triangle lists of a mesh, in triangle order (so sums over them add in the same order as a
/// full normal recomputation does).
void BuildAdjacency(DamageMeshData& r, const engine::Mesh& mesh) {
  r.AllTris.clear();
  const size_t n = static_cast<size_t>(mesh.vertexCount());
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.GetTriangles(s);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      if (tris[i] < n && tris[i + 1] < n && tris[i + 2] < n) r.AllTris.insert(r.AllTris.end(), {tris[i], tris[i + 1], tris[i + 2]});
  }
  r.TriStart.assign(n + 1, 0);
  for (uint32_t v : r.AllTris) ++r.TriStart[v + 1];
  for (size_t i = 0; i < n; ++i) r.TriStart[i + 1] += r.TriStart[i];
  r.TriList.resize(r.AllTris.size());
  std::vector<uint32_t> fill(r.TriStart.begin(), r.TriStart.end() - 1);
  for (size_t i = 0; i < r.AllTris.size(); ++i) r.TriList[fill[r.AllTris[i]]++] = static_cast<uint32_t>(i / 3);
}

}  // namespace

void DamageMeshData::WriteVertices() {
  engine::Mesh* mesh = WorkingMesh.get();
  if (!mesh) return;
  std::vector<Vector3>& mv = mesh->EditVertices();
  if (mv.size() == Verts.size()) {
    for (uint32_t i : Moved) mv[i] = Verts[i];
    mesh->MarkChanged();
  } else {
    mesh->SetVertices(Verts);  // someone replaced the mesh's vertices: write them all
  }
}

void DamageMeshData::UpdateNormals() {
  engine::Mesh* mesh = WorkingMesh.get();
  if (!mesh) return;
  const size_t n = static_cast<size_t>(mesh->vertexCount());
  if (mesh->normals().size() != n || Verts.size() != n) {
    mesh->RecalculateNormals();
    return;
  }
  if (TriStart.size() != n + 1) BuildAdjacency(*this, *mesh);
  const std::vector<Vector3>& v = mesh->vertices();
  std::vector<Vector3>& normals = mesh->EditNormals();
  // The vertices whose normal changes: the moved ones and every corner of a triangle round one (listed
  // once, stamped with the round and the top bit, which moved vertices never carry).
  std::vector<uint32_t> affected(Moved);
  affected.reserve(Moved.size() * 2);
  const uint32_t mark = Round | 0x80000000u;
  for (uint32_t m : Moved)
    for (uint32_t k = TriStart[m]; k < TriStart[m + 1]; ++k) {
      const uint32_t* t = &AllTris[3 * static_cast<size_t>(TriList[k])];
      for (int c = 0; c < 3; ++c)
        if (MovedStamp[t[c]] != mark && MovedStamp[t[c]] != Round) {
          MovedStamp[t[c]] = mark;
          affected.push_back(t[c]);
        }
    }
  // Every triangle round an affected vertex, each once and in index order, so that each normal adds up
  // its triangles in the order a full recomputation does (and gets the same bits).
  const size_t triangles = AllTris.size() / 3;
  TriBits.assign((triangles + 63) / 64, 0);
  for (uint32_t a : affected) {
    normals[a] = Vector3(0.f);
    for (uint32_t k = TriStart[a]; k < TriStart[a + 1]; ++k) TriBits[TriList[k] >> 6] |= uint64_t(1) << (TriList[k] & 63);
  }
  for (size_t w = 0; w < TriBits.size(); ++w)
    for (uint64_t bits = TriBits[w]; bits; bits &= bits - 1) {
      const size_t tri = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const uint32_t* t = &AllTris[3 * tri];
      const Vector3 f = glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
      for (int c = 0; c < 3; ++c)
        if (MovedStamp[t[c]] == Round || MovedStamp[t[c]] == mark) normals[t[c]] += f;
    }
  for (uint32_t a : affected) {
    float l = glm::length(normals[a]);
    normals[a] = l > 1e-12f ? normals[a] / l : engine::Vec3::up;
  }
  mesh->MarkChanged();
}

void DamageMeshData::EndUpload() {
  Moved.clear();
  if (++Round & 0x80000000u) {  // wrapped after two billion uploads: start the stamps afresh
    Round = 1;
    std::fill(MovedStamp.begin(), MovedStamp.end(), 0u);
  }
  Damaged = false;
}

}  // namespace kit
