#pragma once
// A drop shadow under a graphic: a copy of its geometry offset by effectDistance (layout units) in
// effectColor, drawn first. With useGraphicAlpha the copy's alpha follows the graphic's own.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIMesh.h"

namespace engine::ui {

class Shadow : public Component {
 public:
  Color effectColor{0.f, 0.f, 0.f, 0.5f};
  Vector2 effectDistance{1.f, -1.f};
  bool useGraphicAlpha = true;

  /// Changes the geometry of the graphic on the same object; `distanceField` for glyph geometry.
  virtual void ModifyMesh(UIMesh& mesh, bool distanceField) const;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Shadow>& f);

 protected:
  /// Prepends a copy of the mesh's current geometry moved by `offset`, coloured with effectColor.
  void PrependCopy(UIMesh& mesh, const Vector2& offset, size_t vertexCount, size_t indexCount) const;
};

}  // namespace engine::ui
