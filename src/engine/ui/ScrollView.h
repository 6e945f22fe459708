#pragma once
// A scrolling list or a row of pages: `content` moves inside `viewport` (put a RectMask on the
// viewport so that what lies outside is cut away) when a finger or the mouse drags it, when the mouse
// wheel turns over it, when keys or a pad move the focus to an element outside the view (Reveal), or
// when a script turns the page.
//
// Units are the viewport's layout units; positions are the content's anchoredPosition, so the content
// must be a child of the viewport. Time is real time (menus scroll while the game is paused).
//
// - Dragging moves the content with the pointer. Elastic lets it be pulled past the ends with growing
//   resistance and springs it back in `elasticity` seconds; Clamped stops it at the ends.
// - Inertia: after a release the content glides on, its speed falling to `decelerationRate` of itself
//   each second, until it is slower than 1 unit per second.
// - snapToPages: the content is a row (or column) of viewport-sized pages; a release settles on the
//   nearest page in `snapTime`, or on the next one in the direction of the flick when the release was
//   faster than `flickSpeed`; a wheel notch turns one page. onPageChanged tells which page is in view.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace engine::ui {

class RectTransform;

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollView final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  ///< unset: this element
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Elastic;
  float elasticity = 0.1f;         ///< seconds to spring back inside
  bool inertia = true;
  float decelerationRate = 0.135f;  ///< share of the speed left after one second (0..1)
  float scrollSensitivity = 60.f;   ///< layout units per wheel notch
  bool snapToPages = false;
  float snapTime = 0.15f;     ///< seconds (smoothing time) to settle on a page
  float flickSpeed = 500.f;   ///< layout units per second
  Event<int> onPageChanged;   ///< zero-based page now in view

  /// 0..1 on each axis: 0 shows the left / bottom end of the content, 1 the right / top end.
  Vector2 normalizedPosition() const;
  void setNormalizedPosition(const Vector2& p);
  /// Layout units per second.
  Vector2 velocity() const { return velocity_; }
  void StopMovement();
  bool dragging() const { return dragging_; }

  /// snapToPages: pages along the scrolling axis (horizontal when both are on), and the one in view.
  int pageCount() const;
  int currentPage() const;
  /// Turns to a page (clamped); without `animate` at once.
  void SetPage(int page, bool animate = true);
  /// Scrolls so that `element` (inside the content) lies inside the view; with pages, to its page.
  void Reveal(const RectTransform& element, bool animate = true);

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;
  static void Reflect(Fields<ScrollView>& f);

 private:
  RectTransform* View() const;
  Rect ViewRect() const;     ///< the viewport in its own local space
  Rect ContentRect() const;  ///< the content's rectangle in the viewport's local space
  /// How far the content must move (per axis) to sit inside the view, if it were moved by `delta`.
  Vector2 OutOfBounds(const Vector2& delta) const;
  Vector2 Position() const;
  void SetPosition(Vector2 p);
  bool ScreenToView(const Vector2& screen, Vector2& local) const;
  int PagingAxis() const { return horizontal ? 0 : 1; }
  Vector2 PagePosition(int page) const;
  int PageNear(float extraUnits) const;
  void Settle(const Vector2& target, bool animate);
  void NotifyPage();

  bool dragging_ = false;
  Vector2 dragStartPointer_{0.f};
  Vector2 dragStartContent_{0.f};
  Vector2 velocity_{0.f};
  Vector2 lastPosition_{0.f};
  Vector2 dampVelocity_{0.f};
  bool settling_ = false;
  Vector2 settleTarget_{0.f};
  int lastPage_ = -1;       ///< last page told to onPageChanged
  int dragStartPage_ = 0;
};

}  // namespace engine::ui
