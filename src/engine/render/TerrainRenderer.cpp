/*
 * Turns terrain data into a coloured mesh and hands it to the MeshFilter and MeshRenderer on the
 * same object, adding either if absent. Enabling builds at once; after that LateUpdate compares
 * the data's address and version with those of the last build.
 */
#include "engine/render/TerrainRenderer.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

void TerrainRenderer::Reflect(Fields<TerrainRenderer>& f) {
  f("layerColors", &TerrainRenderer::layerColors)("material", &TerrainRenderer::material);
}

void TerrainRenderer::OnEnable() { Rebuild(); }

void TerrainRenderer::LateUpdate() {
  auto* terrain = GetComponent<Terrain>();
  // Both tests are needed: a different data object may carry the same version number.
  if (terrain && terrain->terrainData &&
      (terrain->terrainData.get() != builtFor_ || terrain->terrainData->version() != builtVersion_))
    Rebuild();
}

std::shared_ptr<Mesh> TerrainRenderer::BuildMesh(const TerrainData& data) const {
  const int n = data.heightmapResolution();
  const Vector3 size = data.size();
  const int ar = data.alphamapResolution();
  const int layers = data.alphamapLayers();
  std::vector<Vector3> v;
  std::vector<Color> c;
  std::vector<Vector2> uv;
  v.reserve(static_cast<size_t>(n * n));
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(n - 1), w = static_cast<float>(z) / static_cast<float>(n - 1);
      v.emplace_back(u * size.x, data.GetHeight(x, z), w * size.z);
      // The texture repeats every 4 units, so a terrain 100 wide runs from 0 to 25.
      uv.emplace_back(u * size.x / 4.f, w * size.z / 4.f);
      // The clamp catches the far edge: with ar = 4, u = 1 gives 4, held to cell 3.
      int cx = std::min(ar - 1, static_cast<int>(u * static_cast<float>(ar)));
      int cz = std::min(ar - 1, static_cast<int>(w * static_cast<float>(ar)));
      Color col(0, 0, 0, 1);
      for (int l = 0; l < layers; ++l) {
        float k = data.GetAlphamap(cx, cz, l);
        // A layer without a colour of its own counts as white.
        Color lc = l < static_cast<int>(layerColors.size()) ? layerColors[static_cast<size_t>(l)] : Color::white();
        col.r += lc.r * k;
        col.g += lc.g * k;
        col.b += lc.b * k;
      }
      c.push_back(col);
    }
  std::vector<uint32_t> tris;
  tris.reserve(static_cast<size_t>((n - 1) * (n - 1) * 6));
  // Must match the order the vertices were pushed in, x fastest: with n = 3, (1, 2) is vertex 7.
  auto at = [n](int x, int z) { return static_cast<uint32_t>(z * n + x); };
  for (int z = 0; z + 1 < n; ++z)
    for (int x = 0; x + 1 < n; ++x) {
      // (b − a) × (c − a) points up: the grid faces the sky.
      tris.insert(tris.end(), {at(x, z), at(x, z + 1), at(x + 1, z), at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)});
    }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Terrain";
  mesh->SetVertices(std::move(v));
  mesh->SetColors(std::move(c));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(tris));
  // Normals derive from positions and triangles, so both must be set before this.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

void TerrainRenderer::Rebuild() {
  auto* terrain = GetComponent<Terrain>();
  // Nothing is recorded here, so LateUpdate tries again once data is present.
  if (!terrain || !terrain->terrainData) return;
  auto* filter = GetComponent<MeshFilter>();
  if (!filter) filter = gameObject().AddComponent<MeshFilter>();
  auto* renderer = GetComponent<MeshRenderer>();
  if (!renderer) renderer = gameObject().AddComponent<MeshRenderer>();
  filter->sharedMesh = BuildMesh(*terrain->terrainData);
  // Each rebuild resets the list, dropping any private copies the renderer had made. Without a
  // material its list stays as it was.
  if (material) renderer->sharedMaterials = {material};
  builtFor_ = terrain->terrainData.get();
  builtVersion_ = terrain->terrainData->version();
}

}  // namespace engine
