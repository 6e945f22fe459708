#pragma once
// Base of the automatic layouts: places the active children of its object (each at its own size)
// inside the object's rect, less the padding, aligned by childAlignment. The UI system arranges
// groups every frame before their children are laid out, so children added or shown at run time
// (copies of a template, buttons switched on) take their places by themselves. Children get their
// anchors set to the top-left corner; their sizeDelta is their size.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextAnchor.h"

namespace engine::ui {

class RectTransform;

class LayoutGroup : public Component {
 public:
  Vector4 padding{0.f};  ///< left, right, top, bottom, layout units
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  /// Positions the children now.
  virtual void Arrange() const = 0;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<LayoutGroup>& f);

 protected:
  std::vector<RectTransform*> ActiveChildren() const;
  /// Puts `child` with its top-left corner at `topLeft` (offset from the content area's top-left,
  /// y growing downward).
  static void Place(RectTransform& child, const Vector2& topLeft, const Vector2& size);
  /// Offset of a block of `content` size inside the padded area, by childAlignment.
  Vector2 AlignedOrigin(const Vector2& content) const;
};

}  // namespace engine::ui
