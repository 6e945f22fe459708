#include "engine/ui/Shadow.h"

#include "engine/assets/Serialize.h"

namespace engine::ui {

void Shadow::Reflect(Fields<Shadow>& f) {
  f("effectColor", &Shadow::effectColor)("effectDistance", &Shadow::effectDistance)("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

void Shadow::ModifyMesh(UIMesh& mesh, bool) const {
  PrependCopy(mesh, effectDistance, mesh.vertices.size(), mesh.indices.size());
}

void Shadow::PrependCopy(UIMesh& mesh, const Vector2& offset, size_t vertexCount, size_t indexCount) const {
  // The geometry to copy is the last vertexCount/indexCount entries (the graphic itself).
  size_t v0 = mesh.vertices.size() - vertexCount, i0 = mesh.indices.size() - indexCount;
  std::vector<UIMesh::Vertex> verts(mesh.vertices.begin() + static_cast<std::ptrdiff_t>(v0), mesh.vertices.end());
  std::vector<uint32_t> idx(mesh.indices.begin() + static_cast<std::ptrdiff_t>(i0), mesh.indices.end());
  for (auto& v : verts) {
    float a = useGraphicAlpha ? v.color.a * effectColor.a : effectColor.a;
    v.position += Vector3(offset, 0.f);
    v.color = Color(effectColor.r, effectColor.g, effectColor.b, a);
    v.outlineColor = Color(effectColor.r, effectColor.g, effectColor.b, a);
    v.params.w = 1.f;  // a shadow copy: outlines keep its colour
  }
  // Existing indices move up by the number of vertices put in front of them.
  auto shift = static_cast<uint32_t>(verts.size());
  for (auto& i : mesh.indices) i += shift;
  for (auto& i : idx) i -= static_cast<uint32_t>(v0);
  mesh.vertices.insert(mesh.vertices.begin(), verts.begin(), verts.end());
  mesh.indices.insert(mesh.indices.begin(), idx.begin(), idx.end());
}

}  // namespace engine::ui
