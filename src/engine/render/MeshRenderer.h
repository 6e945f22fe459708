#pragma once
// Draws the mesh of the MeshFilter on the same object. Sub-mesh i uses material i (the last material
// when the list is shorter); a mesh without a MeshFilter draws nothing and has empty bounds.

#include "engine/render/Renderer.h"

namespace engine {

class Mesh;

class MeshRenderer : public Renderer {
 public:
  Bounds bounds() const override;
  /// The mesh drawn (the MeshFilter's), or null.
  const Mesh* drawnMesh() const;

  static void Reflect(Fields<MeshRenderer>& f);
};

}  // namespace engine
