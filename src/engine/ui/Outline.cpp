/*
 * Outlines a mesh in one of two ways: distance-field vertices get outline parameters written in
 * place, while other meshes get offset copies.
 */
#include "engine/ui/Outline.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"

namespace engine::ui {

void Outline::Reflect(Fields<Outline>& f) { f.Inherit<Shadow>(); }

void Outline::ModifyMesh(UIMesh& mesh, bool distanceField) const {
  if (distanceField) {
    float width = std::max(std::abs(effectDistance.x), std::abs(effectDistance.y));
    for (auto& v : mesh.vertices) {
      if (v.params.x < 0.5f) continue;
      // params.z scales layout units to field units: width 2 at 0.1 gives 0.2, while width 10 is
      // capped at 0.45.
      v.params.y = std::min(0.45f, width * v.params.z);
      if (v.params.w > 0.5f) continue;  // a shadow copy keeps the shadow's colour
      float a = useGraphicAlpha ? effectColor.a * v.color.a : effectColor.a;
      v.outlineColor = Color(effectColor.r, effectColor.g, effectColor.b, a);
    }
    return;
  }
  // Counts are taken once, so every call gets the original mesh's size.
  size_t nv = mesh.vertices.size(), ni = mesh.indices.size();
  const Vector2 d = effectDistance;
  const Vector2 offsets[] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  for (const Vector2& o : offsets) PrependCopy(mesh, o, nv, ni);
}

}  // namespace engine::ui
