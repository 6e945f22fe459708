/*
 * Moves a content rectangle inside a viewport in response to drags, the wheel and script calls,
 * with optional spring, glide and page snapping. Geometry is measured in the viewport's local
 * space, and the resulting shifts are added to the content's anchored position through
 * SetPosition. Pointer handlers and setters change the position directly or leave a velocity or
 * settle target behind, which LateUpdate carries on frame by frame. There a drag takes precedence
 * over settling, and settling over the free glide. OutOfBounds is the shared rule for where the
 * ends are, and the private geometry helpers expect their callers to have checked that content is
 * set.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

// Must stand before Reflect, which exposes movementType: a template specialisation has to be
// declared before its first use.
template <>
struct engine::EnumNames<engine::ui::ScrollMovement> {
  using M = engine::ui::ScrollMovement;
  static constexpr std::pair<M, const char*> values[] = {{M::Unrestricted, "Unrestricted"}, {M::Elastic, "Elastic"}, {M::Clamped, "Clamped"}};
};

namespace engine::ui {

namespace {
/// How far an element pulled `overStretch` past the end is allowed to go: less and less the further
/// it is pulled, never more than the view's size.
float RubberDelta(float overStretch, float viewSize) {
  // Guards the division below. For a view of 400, a pull of 100 gives (1 − 1/1.1375) × 400, about
  // 48 units; the result nears 400 as the pull grows and keeps the pull's sign.
  if (viewSize <= 0.f) return 0.f;
  return (1.f - 1.f / (std::abs(overStretch) * 0.55f / viewSize + 1.f)) * viewSize * Mathf::Sign(overStretch);
}
}  // namespace

void ScrollView::Reflect(Fields<ScrollView>& f) {
  f("content", &ScrollView::content)("viewport", &ScrollView::viewport)("horizontal", &ScrollView::horizontal)(
      "vertical", &ScrollView::vertical)("movementType", &ScrollView::movementType)("elasticity", &ScrollView::elasticity)(
      "inertia", &ScrollView::inertia)("decelerationRate", &ScrollView::decelerationRate)(
      "scrollSensitivity", &ScrollView::scrollSensitivity)("snapToPages", &ScrollView::snapToPages)(
      "snapTime", &ScrollView::snapTime)("flickSpeed", &ScrollView::flickSpeed);
}

void ScrollView::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  // The shifts are computed in the viewport's space but applied to an anchored position in the
  // parent's space; they agree only when the viewport is the parent.
  if (RectTransform* c = content.get(); c && c->transform().parent() != &View()->transform())
    Log::Error("[{}] ScrollView: the content \"{}\" must be a child of the viewport", objectName(), c->objectName());
}

void ScrollView::OnDisable() {
  dragging_ = false;
  // LateUpdate can't finish the movement while disabled, so the content jumps to its target
  // instead of resting between two pages.
  if (settling_ && content) SetPosition(settleTarget_);
  settling_ = false;
  velocity_ = Vector2(0.f);
}

RectTransform* ScrollView::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

Rect ScrollView::ViewRect() const { return View()->rect(); }

// Takes the bounding box of the content's four corners as seen from the viewport, so the content's
// own scale and rotation are included.
Rect ScrollView::ContentRect() const {
  auto corners = content->GetWorldCorners();
  const Transform& vt = View()->transform();
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector3& c : corners) {
    Vector3 p = vt.InverseTransformPoint(c);
    lo = glm::min(lo, Vector2(p));
    hi = glm::max(hi, Vector2(p));
  }
  return Rect::MinMax(lo, hi);
}

// Example on x with a view from −200 to 200 and content from −200 to 600: a delta of +50 leaves a
// gap of 50 at the left and returns −50; a delta of −450 puts the right end at 150 and returns
// +50. An axis that is switched off returns 0.
Vector2 ScrollView::OutOfBounds(const Vector2& delta) const {
  Rect view = ViewRect(), c = ContentRect();
  Vector2 lo = c.min() + delta, hi = c.max() + delta;
  Vector2 out(0.f);
  for (int a = 0; a < 2; ++a) {
    if (a == 0 ? !horizontal : !vertical) continue;
    float size = hi[a] - lo[a], viewSize = view.size()[a];
    if (size <= viewSize) {
      // Shorter than the view: held at the start (left, or top).
      out[a] = a == 0 ? view.xMin() - lo[a] : view.yMax() - hi[a];
    } else if (lo[a] > view.min()[a]) {
      out[a] = view.min()[a] - lo[a];
    } else if (hi[a] < view.max()[a]) {
      out[a] = view.max()[a] - hi[a];
    }
  }
  return out;
}

Vector2 ScrollView::Position() const { return content->anchoredPosition(); }

// An axis that is switched off keeps its present value, whatever the caller computed for it.
void ScrollView::SetPosition(Vector2 p) {
  Vector2 now = Position();
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  if (p != now) content->setAnchoredPosition(p);
}

bool ScrollView::ScreenToView(const Vector2& screen, Vector2& local) const {
  const Canvas* canvas = CanvasOf(gameObject());
  const Camera* cam = canvas && !canvas->isScreenSpace() ? canvas->eventCamera() : nullptr;
  return View()->ScreenPointToLocal(screen, cam, local);
}

void ScrollView::StopMovement() {
  velocity_ = Vector2(0.f);
  settling_ = false;
}

Vector2 ScrollView::normalizedPosition() const {
  if (!content) return Vector2(0.f);
  Rect view = ViewRect(), c = ContentRect();
  Vector2 out(0.f);
  for (int a = 0; a < 2; ++a) {
    float room = c.size()[a] - view.size()[a];
    if (room <= 0.f) continue;
    // With a view minimum of −200, a content minimum of −400 and 400 units of room this gives 0.5.
    // Clamping hides an elastic overpull, and an axis without room reads 0.
    out[a] = std::clamp((view.min()[a] - c.min()[a]) / room, 0.f, 1.f);
  }
  return out;
}

void ScrollView::setNormalizedPosition(const Vector2& p) {
  if (!content) return;
  Rect view = ViewRect(), c = ContentRect();
  Vector2 pos = Position();
  for (int a = 0; a < 2; ++a) {
    float room = c.size()[a] - view.size()[a];
    if (room <= 0.f) continue;
    float wantMin = view.min()[a] - std::clamp(p[a], 0.f, 1.f) * room;
    // Rectangle edge and anchored position move by the same amount, so the edge's missing distance
    // is added to the position. PagePosition works the same way.
    pos[a] += wantMin - c.min()[a];
  }
  // Otherwise a glide or a settle under way would carry the content off again in the next
  // LateUpdate.
  StopMovement();
  SetPosition(pos);
}

int ScrollView::pageCount() const {
  if (!content) return 1;
  int a = PagingAxis();
  float view = ViewRect().size()[a];
  if (view <= 0.f) return 1;
  // A partly filled last page counts as a page, while the 0.01 absorbs rounding: 1200.5 / 400 is
  // 3.001 and still gives 3 pages, 1000 / 400 gives 3.
  return std::max(1, static_cast<int>(std::ceil(ContentRect().size()[a] / view - 0.01f)));
}

int ScrollView::PageNear(float extraUnits) const {
  int a = PagingAxis();
  Rect view = ViewRect(), c = ContentRect();
  float size = view.size()[a];
  if (size <= 0.f) return 0;
  // Distance from the start of the content, which is its left end for a row and its top for a
  // column.
  float scrolled = a == 0 ? view.xMin() - c.xMin() : c.yMax() - view.yMax();
  int p = static_cast<int>(std::lround((scrolled + extraUnits) / size));
  // An overpull before the first or past the last page would otherwise round to a page that does
  // not exist.
  return std::clamp(p, 0, pageCount() - 1);
}

int ScrollView::currentPage() const { return content ? PageNear(0.f) : 0; }

// The position is limited so that a short last page ends flush with the view. With a view from
// −200 to 200 and a length of 1000, page 2 asks for a left edge of −1000 and gets −800. The inner
// min and max keep the clamp's bounds in order when the content is shorter than the view.
Vector2 ScrollView::PagePosition(int page) const {
  int a = PagingAxis();
  Rect view = ViewRect(), c = ContentRect();
  Vector2 pos = Position();
  float size = view.size()[a], len = c.size()[a];
  if (a == 0) {
    float wantMin = std::clamp(view.xMin() - static_cast<float>(page) * size, std::min(view.xMax() - len, view.xMin()), view.xMin());
    pos.x += wantMin - c.xMin();
  } else {
    float wantMax = std::clamp(view.yMax() + static_cast<float>(page) * size, view.yMax(), std::max(view.yMin() + len, view.yMax()));
    pos.y += wantMax - c.yMax();
  }
  return pos;
}

void ScrollView::SetPage(int page, bool animate) {
  if (!content) return;
  Settle(PagePosition(std::clamp(page, 0, pageCount() - 1)), animate);
}

void ScrollView::Settle(const Vector2& target, bool animate) {
  velocity_ = Vector2(0.f);
  dampVelocity_ = Vector2(0.f);
  // A disabled component gets no LateUpdate to animate in, so the target is applied and the page
  // reported at once.
  if (!animate || !isActiveAndEnabled()) {
    settling_ = false;
    SetPosition(target);
    NotifyPage();
    return;
  }
  settling_ = true;
  settleTarget_ = target;
}

void ScrollView::Reveal(const RectTransform& element, bool animate) {
  if (!content) return;
  Rect view = ViewRect(), c = ContentRect();
  const Transform& vt = View()->transform();
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector3& w : element.GetWorldCorners()) {
    Vector2 p(vt.InverseTransformPoint(w));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  if (snapToPages) {
    int a = PagingAxis();
    float size = view.size()[a];
    if (size <= 0.f) return;
    float mid = (lo[a] + hi[a]) * 0.5f;
    float into = a == 0 ? mid - c.xMin() : c.yMax() - mid;
    // Floor, not rounding: the page wanted is the one that holds the element's middle. A middle
    // 700 units in, with pages of 400, is on page 1.
    int page = std::clamp(static_cast<int>(std::floor(into / size)), 0, pageCount() - 1);
    // During a settle the page in view may not be the one being headed for, so the target is set
    // anew even if the numbers agree.
    if (page != currentPage() || settling_) SetPage(page, animate);
    return;
  }
  constexpr float kMargin = 8.f;  // layout units left between the element and the view's edge
  Vector2 shift(0.f);
  for (int a = 0; a < 2; ++a) {
    // An element that starts at −230 in a view starting at −200 shifts by 38 and ends 8 units
    // inside. The low edge is tested first, so it wins for an element that sticks out on both
    // sides.
    if (lo[a] < view.min()[a]) shift[a] = view.min()[a] - lo[a] + kMargin;
    else if (hi[a] > view.max()[a]) shift[a] = view.max()[a] - hi[a] - kMargin;
  }
  if (shift == Vector2(0.f)) return;
  Vector2 target = Position() + shift;
  // Takes back the part of the shift, often the margin, that would pull the content past its end.
  target += OutOfBounds(shift);
  Settle(target, animate);
}

void ScrollView::OnBeginDrag(PointerEventData& e) {
  // From where the finger went down, so that the content stays under it (it jumps by the threshold).
  if (!content || !ScreenToView(e.pressPosition, dragStartPointer_)) return;
  dragging_ = true;
  settling_ = false;
  velocity_ = Vector2(0.f);
  dragStartContent_ = Position();
  lastPosition_ = dragStartContent_;
  dragStartPage_ = currentPage();
}

void ScrollView::OnDrag(PointerEventData& e) {
  Vector2 now;
  if (!dragging_ || !content || !ScreenToView(e.position, now)) return;
  // Computed from the start of the drag rather than added to the last position, so the elastic
  // resistance is not applied on top of itself each frame.
  Vector2 pos = dragStartContent_ + (now - dragStartPointer_);
  if (!horizontal) pos.x = Position().x;
  if (!vertical) pos.y = Position().y;
  Vector2 offset = OutOfBounds(pos - Position());
  Vector2 viewSize = ViewRect().size();
  for (int a = 0; a < 2; ++a) {
    if (offset[a] == 0.f) continue;
    if (movementType == ScrollMovement::Clamped) pos[a] += offset[a];
    else if (movementType == ScrollMovement::Elastic) pos[a] += offset[a] - RubberDelta(offset[a], viewSize[a]);
  }
  SetPosition(pos);
}

void ScrollView::OnEndDrag(PointerEventData&) {
  if (!dragging_) return;
  dragging_ = false;
  // Without pages the velocity is left as it is, for LateUpdate to glide on with.
  if (!snapToPages || !content) return;
  int a = PagingAxis();
  // Content moving left (or up) turns to a later page.
  float v = a == 0 ? -velocity_.x : velocity_.y;
  int page = PageNear(0.f);
  // A flick adds a page only if the drag has not already reached another one, so one gesture
  // doesn't turn two. SetPage clamps the result at the ends.
  if (std::abs(v) > flickSpeed && page == dragStartPage_) page += v > 0.f ? 1 : -1;
  SetPage(page, true);
}

void ScrollView::OnScroll(PointerEventData& e) {
  if (!content) return;
  Vector2 d = e.scrollDelta;
  if (snapToPages) {
    float notch = horizontal && !vertical ? (std::abs(d.x) > std::abs(d.y) ? d.x : -d.y) : -d.y;
    if (notch != 0.f) SetPage(currentPage() + (notch > 0.f ? 1 : -1), true);
    return;
  }
  Vector2 pos = Position();
  if (vertical) pos.y -= d.y * scrollSensitivity;
  // When only horizontal scrolling is on, an ordinary wheel's y moves the row; with both axes on,
  // y belongs to the vertical one.
  if (horizontal) pos.x += (vertical ? -d.x : (d.x != 0.f ? -d.x : d.y)) * scrollSensitivity;
  StopMovement();
  // The wheel stops at the ends even in Elastic mode; only a drag can stretch past them.
  if (movementType != ScrollMovement::Unrestricted) pos += OutOfBounds(pos - Position());
  SetPosition(pos);
}

void ScrollView::LateUpdate() {
  if (!content) return;
  float dt = Time::unscaledDeltaTime();
  // The drag velocity divides by dt.
  if (dt <= 0.f) return;
  Vector2 pos = Position();
  if (dragging_) {
    // A running average that weighs the newest frame by dt × 10, about 0.17 at 60 frames per
    // second. It smooths out jitter and lets the speed fade when the finger rests before it lifts.
    if (inertia) velocity_ = glm::mix(velocity_, (pos - lastPosition_) / dt, std::min(1.f, dt * 10.f));
  } else if (settling_) {
    for (int a = 0; a < 2; ++a) pos[a] = Mathf::SmoothDamp(pos[a], settleTarget_[a], dampVelocity_[a], snapTime, dt);
    if (Vec2::Distance(pos, settleTarget_) < 0.5f) {
      pos = settleTarget_;
      settling_ = false;
    }
    SetPosition(pos);
  } else {
    Vector2 offset = OutOfBounds(Vector2(0.f));
    for (int a = 0; a < 2; ++a) {
      if (a == 0 ? !horizontal : !vertical) continue;
      if (movementType == ScrollMovement::Elastic && offset[a] != 0.f) {
        float speed = velocity_[a];
        // The release speed goes into the spring and comes back changed, so the content overshoots
        // and returns without a jolt.
        pos[a] = Mathf::SmoothDamp(pos[a], pos[a] + offset[a], speed, elasticity, dt);
        if (std::abs(speed) < 1.f) speed = 0.f;
        velocity_[a] = speed;
      } else if (inertia) {
        // The power makes the decay independent of the frame rate: at 0.135, a speed of 1000 is
        // about 967 after 1/60 s and 135 after a second.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[a]) < 1.f) velocity_[a] = 0.f;
        pos[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0.f;
      }
    }
    if (movementType == ScrollMovement::Clamped) pos += OutOfBounds(pos - Position());
    SetPosition(pos);
  }
  // Taken after the move, as the reference for the next frame's drag velocity.
  lastPosition_ = Position();
  NotifyPage();
}

void ScrollView::NotifyPage() {
  if (!snapToPages || !content) return;
  int p = currentPage();
  if (p == lastPage_) return;
  // Stored before the call, so a handler that turns the page itself does not get the same page
  // reported again. The initial −1 makes the first page count as a change too.
  lastPage_ = p;
  onPageChanged.SafeInvoke(p);
}

}  // namespace engine::ui
