/*
 * Replaces the shared mesh with a private copy on the first mesh() call; ownsMesh_ stops later
 * calls from copying again.
 */
#include "engine/render/MeshFilter.h"

#include "engine/assets/Serialize.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  if (!sharedMesh) return nullptr;
  if (!ownsMesh_) {
    auto copy = std::make_shared<Mesh>(*sharedMesh);
    // The copy must not inherit the original's back-end bookkeeping.
    copy->gpuHandle = 0;
    copy->gpuVersion = 0;
    copy->setAssetPath(sharedMesh->assetPath() + " (instance)");
    sharedMesh = std::move(copy);
    ownsMesh_ = true;
  }
  return sharedMesh.get();
}

void MeshFilter::Reflect(Fields<MeshFilter>& f) { f("mesh", &MeshFilter::sharedMesh); }

}  // namespace engine
