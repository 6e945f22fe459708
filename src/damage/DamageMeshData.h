#pragma once
// One deformable mesh of a vehicle: the node whose frame the mesh lives in, this vehicle's own copy of
// the mesh, a working copy of its vertex positions that hits dent in place, and optionally the mesh
// collider whose collision mesh follows it. Uploaded once per collision, only when it changed.
//
// Verts belongs to the deformation controller: it keeps per-vertex noise and boxes of vertex runs in
// step with it, so code outside it reads Verts but does not write it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {
class MeshCollider;
class Renderer;
class Transform;
}  // namespace engine

namespace kit {

struct DamageMeshData {
  engine::Ref<engine::Transform> MeshNode;       ///< its frame is the mesh's frame
  engine::Ref<engine::Renderer> MeshSource;      ///< never set; kept for data compatibility
  engine::Ref<engine::MeshCollider> ColliderRef;  ///< collider rebuilt from WorkingMesh, may be empty
  bool Damaged = false;                          ///< Verts changed since the last upload
  std::vector<engine::Vector3> Verts;            ///< working positions, mesh frame
  std::shared_ptr<engine::Mesh> WorkingMesh;     ///< this vehicle's own copy; receives Verts on upload

  /// Vertices are visited in runs of this many (in index order); each run keeps a box round its
  /// current positions so that a dent skips the runs its sphere cannot reach. Meshes list neighbouring
  /// vertices together (rings, strips), so short runs have tight boxes; 16 visited the fewest vertices
  /// for the least box tests on a ring-built 20k-vertex body (bench/DamageBench).
  static constexpr uint32_t RunLength = 16;

  /// Makes the caches the dent and the upload work from: run boxes, vertex → triangle lists, the
  /// triangles' cross products. Run at start and whenever Verts or WorkingMesh were replaced.
  void Prepare();
  /// The triangle part of Prepare (also run when the mesh changed outside the controller).
  void PrepareFaces();
  /// Per-vertex noise factor (PerlinNoise(x·size, y·size) + 0.5) for the given noise size, made on
  /// first use for that size from the positions the vertices have then (undented, when made at start,
  /// as the controller does). The crumple pattern is tied to the panel: a vertex dented again keeps the
  /// factor of where it lay undented. Sampling the noise at each hit instead costs ~20 ns per vertex
  /// and contact, as much as all the rest of a dent.
  const float* NoiseFactors(int noiseSize);
  /// Lists vertex `i` as moved since the last upload (once).
  void MarkMoved(uint32_t i) {
    if (MovedStamp[i] != Round) {
      MovedStamp[i] = Round;
      Moved.push_back(i);
    }
    Damaged = true;
  }
  /// Shrinks or grows run `run`'s box to its vertices' current positions (after they moved).
  void RefitRun(size_t run);
  /// Upload, in steps (FinalizeDamage runs them in this order): the moved vertices into WorkingMesh;
  /// new normals round them (the same smooth, area-weighted normals a full recomputation gives); the
  /// bounds; then the bookkeeping reset for the next collision.
  void WriteVertices();
  void UpdateNormals();
  /// The mesh's bounds, from the runs' boxes (the same box a recomputation over all vertices gives).
  void UpdateBounds();
  void EndUpload();

  // ---- dent and upload bookkeeping (not authored) ----
  /// Collision-only meshes (no renderer on the node) never leave their undamaged box: a dent can
  /// flatten the hull but never push it out into the floor or a wall, however often it is hit.
  bool ClampToRestBounds = false;
  engine::Bounds RestBounds;
  std::vector<engine::Vector3> RunMin, RunMax;  ///< per run of RunLength vertices, mesh frame
  std::vector<float> Noise;                     ///< per vertex, for NoiseSize
  int NoiseSize = 0;                            ///< 0: Noise not made yet
  /// Vertices moved since the last upload (each once), so that only those are written and only the
  /// triangles around them get new normals.
  std::vector<uint32_t> Moved;
  std::vector<uint32_t> MovedStamp;  ///< per vertex: the upload round it was last listed in
  uint32_t Round = 1;
  /// Vertex → triangle lists (compressed rows, each in triangle order, so a sum over one adds in the
  /// order a full recomputation does and gets the same bits).
  std::vector<uint32_t> TriStart;
  std::vector<uint32_t> TriList;
  std::vector<uint32_t> AllTris;          ///< every sub-mesh's valid triangles, in order
  std::vector<engine::Vector3> FaceCross;  ///< per triangle: (b − a) × (c − a), area-weighted normal
  uint64_t FacesVersion = 0;               ///< WorkingMesh version FaceCross matches (0: none)
  uint64_t SyncedVersion = 0;              ///< WorkingMesh version whose vertices equal Verts (0: none)
  bool FacesCurrent = false;               ///< FaceCross matched the mesh before this upload's write
  std::vector<uint32_t> TriStamp;     ///< per triangle: the round its cross product was last renewed in
  std::vector<uint32_t> NormalStamp;  ///< per vertex: the round its normal was last renewed in
  std::vector<uint32_t> TriBlockStamp, NormalBlockStamp;  ///< the same per block of 64
};

}  // namespace kit
