#include "damage/DamageMeshData.h"

#include <algorithm>
#include <cstdint>

#include "damage/VehicleDamageController.h"

namespace kit {

using engine::Vector3;

namespace {

Vector3 Cross(const std::vector<Vector3>& v, const uint32_t* t) {
  return glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
}

}  // namespace

void DamageMeshData::Prepare() {
  const size_t n = Verts.size();
  MovedStamp.assign(n, 0);
  Moved.clear();
  Round = 1;
  const size_t runs = (n + RunLength - 1) / RunLength;
  RunMin.resize(runs);
  RunMax.resize(runs);
  for (size_t b = 0; b < runs; ++b) RefitRun(b);
  Noise.clear();
  NoiseSize = 0;
  PrepareFaces();
  const engine::Mesh* mesh = WorkingMesh.get();
  SyncedVersion = mesh && mesh->vertices() == Verts ? mesh->version() : 0;
}

void DamageMeshData::PrepareFaces() {
  AllTris.clear();
  TriList.clear();
  FaceCross.clear();
  TriStamp.clear();
  NormalStamp.clear();
  TriBlockStamp.clear();
  NormalBlockStamp.clear();
  FacesVersion = 0;
  const engine::Mesh* mesh = WorkingMesh.get();
  const size_t n = mesh ? static_cast<size_t>(mesh->vertexCount()) : 0;
  TriStart.assign(n + 1, 0);
  if (!mesh) return;
  for (int s = 0; s < mesh->subMeshCount(); ++s) {
    const auto& tris = mesh->GetTriangles(s);
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      if (tris[i] < n && tris[i + 1] < n && tris[i + 2] < n) AllTris.insert(AllTris.end(), {tris[i], tris[i + 1], tris[i + 2]});
  }
  for (uint32_t v : AllTris) ++TriStart[v + 1];
  for (size_t i = 0; i < n; ++i) TriStart[i + 1] += TriStart[i];
  TriList.resize(AllTris.size());
  std::vector<uint32_t> fill(TriStart.begin(), TriStart.end() - 1);
  for (size_t i = 0; i < AllTris.size(); ++i) TriList[fill[AllTris[i]]++] = static_cast<uint32_t>(i / 3);
  const size_t triangles = AllTris.size() / 3;
  FaceCross.resize(triangles);
  TriStamp.assign(triangles, 0);
  NormalStamp.assign(n, 0);
  TriBlockStamp.assign((triangles + 63) / 64, 0);
  NormalBlockStamp.assign((n + 63) / 64, 0);
  const std::vector<Vector3>& mv = mesh->vertices();
  for (size_t t = 0; t < triangles; ++t) FaceCross[t] = Cross(mv, &AllTris[3 * t]);
  FacesVersion = mesh->version();
}

const float* DamageMeshData::NoiseFactors(int noiseSize) {
  if (NoiseSize != noiseSize || Noise.size() != Verts.size()) {
    const float size = static_cast<float>(noiseSize);
    Noise.resize(Verts.size());
    for (size_t i = 0; i < Verts.size(); ++i) Noise[i] = VehicleDamageController::PerlinNoise(Verts[i].x * size, Verts[i].y * size) + 0.5f;
    NoiseSize = noiseSize;
  }
  return Noise.data();
}

void DamageMeshData::RefitRun(size_t run) {
  const size_t begin = run * RunLength, end = std::min(Verts.size(), begin + RunLength);
  Vector3 lo = Verts[begin], hi = Verts[begin];
  for (size_t i = begin + 1; i < end; ++i) {
    lo = glm::min(lo, Verts[i]);
    hi = glm::max(hi, Verts[i]);
  }
  RunMin[run] = lo;
  RunMax[run] = hi;
}

void DamageMeshData::UpdateBounds() {
  engine::Mesh* mesh = WorkingMesh.get();
  if (!mesh) return;
  if (RunMin.empty() || SyncedVersion != mesh->version()) {
    mesh->RecalculateBounds();
    return;
  }
  // The runs' boxes are kept round the current positions: their union is the box of all vertices.
  Vector3 lo = RunMin[0], hi = RunMax[0];
  for (size_t b = 1; b < RunMin.size(); ++b) {
    lo = glm::min(lo, RunMin[b]);
    hi = glm::max(hi, RunMax[b]);
  }
  mesh->SetBounds(engine::Bounds::FromMinMax(lo, hi));
}

void DamageMeshData::WriteVertices() {
  engine::Mesh* mesh = WorkingMesh.get();
  if (!mesh) return;
  // In step with Verts since our last write: only the moved vertices differ. Otherwise someone changed
  // the mesh: Verts is written whole.
  const bool inSync = SyncedVersion != 0 && SyncedVersion == mesh->version() && mesh->vertices().size() == Verts.size();
  FacesCurrent = inSync && FacesVersion == mesh->version();
  if (inSync) {
    std::vector<Vector3>& mv = mesh->EditVertices();
    for (uint32_t i : Moved) mv[i] = Verts[i];
    mesh->MarkChanged();
  } else {
    mesh->SetVertices(Verts);
  }
  SyncedVersion = mesh->version();
}

void DamageMeshData::UpdateNormals() {
  engine::Mesh* mesh = WorkingMesh.get();
  if (!mesh) return;
  const size_t n = static_cast<size_t>(mesh->vertexCount());
  if (!FacesCurrent || mesh->normals().size() != n || TriStart.size() != n + 1 || MovedStamp.size() != n) {
    // The caches do not match the mesh (it was changed outside, or normals were not kept up): make
    // them afresh and let the mesh recompute every normal.
    PrepareFaces();
    mesh->RecalculateNormals();
    FacesVersion = SyncedVersion = mesh->version();
    return;
  }
  const std::vector<Vector3>& v = mesh->vertices();
  std::vector<Vector3>& normals = mesh->EditNormals();
  // The triangles round a moved vertex get new cross products; every corner of one gets a new normal.
  // Both sets are stamped with this round (plain stores: no branch or read-modify-write chain per
  // triangle) and then walked in index order over the stamped range. Each normal adds its triangles'
  // cross products in triangle order, as Mesh::RecalculateNormals does, and gets the same bits.
  const uint32_t round = Round;
  const uint32_t* __restrict triStart = TriStart.data();
  const uint32_t* __restrict triList = TriList.data();
  const uint32_t* __restrict allTris = AllTris.data();
  uint32_t* __restrict triStamp = TriStamp.data();
  uint32_t* __restrict normalStamp = NormalStamp.data();
  const Vector3* __restrict pos = v.data();
  Vector3* __restrict face = FaceCross.data();
  Vector3* __restrict out = normals.data();
  // Blocks of 64 triangles or vertices are stamped too, so that the walks skip untouched blocks.
  uint32_t* __restrict triBlock = TriBlockStamp.data();
  uint32_t* __restrict normalBlock = NormalBlockStamp.data();
  for (const uint32_t m : Moved) {
    const uint32_t b = triStart[m], e = triStart[m + 1];
    for (uint32_t k = b; k < e; ++k) {
      triStamp[triList[k]] = round;
      triBlock[triList[k] >> 6] = round;
    }
  }
  const size_t triangles = FaceCross.size();
  for (size_t block = 0; block < TriBlockStamp.size(); ++block) {
    if (triBlock[block] != round) continue;
    for (size_t tri = block * 64, end = std::min(triangles, tri + 64); tri < end; ++tri) {
      if (triStamp[tri] != round) continue;
      const uint32_t a = allTris[3 * tri], b = allTris[3 * tri + 1], c = allTris[3 * tri + 2];
      face[tri] = glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
      normalStamp[a] = normalStamp[b] = normalStamp[c] = round;
      normalBlock[a >> 6] = normalBlock[b >> 6] = normalBlock[c >> 6] = round;
    }
  }
  for (size_t a = 0; a < n; ++a) {
    if ((a & 63) == 0 && normalBlock[a >> 6] != round) {
      a += 63;
      continue;
    }
    if (normalStamp[a] != round) continue;
    Vector3 sum(0.f);
    const uint32_t b = triStart[a], e = triStart[a + 1];
    for (uint32_t k = b; k < e; ++k) sum += face[triList[k]];
    const float l = glm::length(sum);
    out[a] = l > 1e-12f ? sum / l : engine::Vec3::up;
  }
  mesh->MarkChanged();
  FacesVersion = SyncedVersion = mesh->version();
}

void DamageMeshData::EndUpload() {
  Moved.clear();
  if (++Round == 0) {  // wrapped after four billion uploads: start the stamps afresh
    Round = 1;
    std::fill(MovedStamp.begin(), MovedStamp.end(), 0u);
    std::fill(TriStamp.begin(), TriStamp.end(), 0u);
    std::fill(NormalStamp.begin(), NormalStamp.end(), 0u);
    std::fill(TriBlockStamp.begin(), TriBlockStamp.end(), 0u);
    std::fill(NormalBlockStamp.begin(), NormalBlockStamp.end(), 0u);
  }
  Damaged = false;
}

}  // namespace kit
