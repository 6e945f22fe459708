/*
 * Looks up the MeshFilter's mesh at each call and carries its local box into world space.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/assets/Serialize.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace engine {

const Mesh* MeshRenderer::drawnMesh() const {
  auto* f = GetComponent<MeshFilter>();
  return f ? f->sharedMesh.get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  const Mesh* m = drawnMesh();
  // With nothing to draw, the box is a zero-size point at the object's position.
  if (!m) return {transform().position(), Vector3(0.f)};
  return TransformBounds(m->bounds(), transform().localToWorldMatrix());
}

void MeshRenderer::Reflect(Fields<MeshRenderer>& f) { f.Inherit<Renderer>(); }

}  // namespace engine
