#pragma once
// Layout of a user-interface element: a rectangle placed relative to its parent's rectangle.
//
// RectTransform is a component next to the object's Transform, not a replacement for it. The
// Transform stays the one pose of the object: its local rotation and scale are the element's rotation
// and scale, and its local position is where the element's pivot sits in the parent's layout space.
// RectTransform adds the anchoring on top and keeps the Transform in step with it:
//
//   anchor reference = parent rect min + parent rect size × lerp(anchorMin, anchorMax, pivot)
//   Transform.localPosition.xy = anchor reference + anchoredPosition
//   Transform.localPosition.z  = anchoredPosition3D.z (the depth coordinate)
//   rect size = parent rect size × (anchorMax − anchorMin) + sizeDelta; rect min = −pivot × size
//
// anchoredPosition is what stays put when the parent changes size (a new screen size): every read
// of the layout re-derives the local position from it. A local or world position set directly on the
// Transform (a tween, a script, Instantiate at a position) is taken over as the new anchoredPosition
// at the next read, so both ways of moving an element work. In data, place elements with
// "anchoredPosition"; a "position" in the object header is a local position (only its z, the depth
// coordinate, is normally useful).
//
// Units are layout units: on a screen-space canvas one unit is one screen pixel divided by the
// canvas's scale factor. A root screen-space canvas owns its own rectangle (the screen); an element
// whose parent has no RectTransform lays out against an empty parent rectangle at its origin
// (world-space canvases: sizeDelta is then the size).

#include <array>

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class Canvas;

class RectTransform final : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};  ///< 0..1 of the parent rect, lower-left anchor
  Vector2 anchorMax{0.5f, 0.5f};  ///< 0..1 of the parent rect, upper-right anchor
  Vector2 pivot{0.5f, 0.5f};      ///< 0..1 of this rect: the point that anchoredPosition places
  Vector2 sizeDelta{100.f, 100.f};  ///< size minus the anchors' span (the size itself when anchors meet)

  /// Position of the pivot relative to the anchor reference point, layout units.
  Vector2 anchoredPosition() const;
  void setAnchoredPosition(const Vector2& p);
  /// anchoredPosition plus the depth coordinate (the Transform's local z).
  Vector3 anchoredPosition3D() const;
  void setAnchoredPosition3D(const Vector3& p);

  /// This element's rectangle in its own local space (pivot at the origin).
  Rect rect() const;
  /// The four corners in world space: bottom-left, top-left, top-right, bottom-right. On a
  /// screen-space canvas world space is screen pixels (origin bottom-left).
  std::array<Vector3, 4> GetWorldCorners() const;
  std::array<Vector3, 4> GetLocalCorners() const;

  /// Sets sizeDelta so that the rect has this size along one axis (0 x, 1 y), whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  /// Brings the Transform in line with the layout now (also done by every read).
  void Refresh() const { Sync(); }

  /// Converts a screen point (pixels) into this element's local space; false when the ray misses
  /// its plane. `camera` is null for screen-space canvases.
  bool ScreenPointToLocal(const Vector2& screenPoint, const Camera* camera, Vector2& local) const;
  /// The screen point lies inside the rect.
  bool ContainsScreenPoint(const Vector2& screenPoint, const Camera* camera) const;

  /// The parent's RectTransform, or null.
  RectTransform* parentRect() const;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<RectTransform>& f);

 private:
  void Sync() const;
  Vector2 AnchorReference() const;
  Rect ParentRect() const;
  const Canvas* OwnRootCanvas() const;

  mutable Vector2 anchored_{0.f, 0.f};
  mutable Vector2 written_{0.f, 0.f};  ///< local xy this component last gave the Transform
  mutable Vector2 lastRef_{0.f, 0.f};  ///< anchor reference used for that
  mutable bool synced_ = false;
  mutable bool anchoredFromData_ = false;  ///< anchoredPosition was set before the first sync
  mutable Vector2 pendingLocal_{0.f, 0.f};  ///< the Transform's local xy when that happened
};

}  // namespace engine::ui
