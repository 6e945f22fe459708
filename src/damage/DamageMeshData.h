#pragma once
// One deformable mesh of a vehicle: the node whose frame the mesh lives in, this vehicle's own copy of
// the mesh, a working copy of its vertex positions that hits dent in place, and optionally the mesh
// collider whose collision mesh follows it. Uploaded once per collision, only when it changed.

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

  /// Lists vertex `i` as moved since the last upload (once).
  void MarkMoved(uint32_t i) {
    if (MovedStamp[i] != Round) {
      MovedStamp[i] = Round;
      Moved.push_back(i);
    }
    Damaged = true;
  }
  /// Upload, in steps (FinalizeDamage runs them in this order): the moved vertices into WorkingMesh;
  /// new normals round them (the same smooth, area-weighted normals a full recomputation gives); then
  /// the bookkeeping reset for the next collision.
  void WriteVertices();
  void UpdateNormals();
  void EndUpload();

  // ---- upload bookkeeping (not authored) ----
  /// Collision-only meshes (no renderer on the node) never leave their undamaged box: a dent can
  /// flatten the hull but never push it out into the floor or a wall, however often it is hit.
  bool ClampToRestBounds = false;
  engine::Bounds RestBounds;
  /// Vertices moved since the last upload (each once), so that only those are written and only the
  /// triangles around them get new normals.
  std::vector<uint32_t> Moved;
  std::vector<uint32_t> MovedStamp;  ///< per vertex: the upload round it was last listed in
  uint32_t Round = 1;
  /// Vertex → triangle lists (compressed rows), built on the first upload that needs normals.
  std::vector<uint32_t> TriStart;
  std::vector<uint32_t> TriList;
  std::vector<uint32_t> AllTris;  ///< every sub-mesh's triangles, in order
  std::vector<uint64_t> TriBits;  ///< scratch: one bit per triangle to sum at the next upload
};

}  // namespace kit
