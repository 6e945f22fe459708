#pragma once
// Clips a subtree of user-interface elements to this element's rectangle: whatever its children draw
// outside it is cut away (cleanly, through the middle of a glyph or an image), and pointers outside
// it do not reach them. Masks nest: an element inside two masks shows only where both overlap. The
// cut is made on the geometry in the mask's own plane, so a rotated or world-space mask clips too.
//
// The mask clips what lies below it, not what draws over it: put it on the viewport of a scroll view.
// A disabled mask clips nothing.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform;

class RectMask final : public Component {
 public:
  /// Layout units kept clear inside the edges: left, bottom, right, top (negative widens the cut).
  Vector4 padding{0.f};

  /// The clipping rectangle in this element's local space.
  Rect clipRect() const;
  /// The screen point lies inside the clipping rectangle (`camera` null on screen-space canvases).
  bool Contains(const Vector2& screenPoint, const Camera* camera) const;

  void Awake() override;
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<RectMask>& f);
};

}  // namespace engine::ui
