/*
 * Turns named button presses into focus moves, button presses and cancels. Process drives a frame:
 * it reads the inputs, lets Cancel act first, then replaces a focus that IsReachable rejects with
 * DefaultFocus before Move or Submit use it. Reachability rests on Touchable, which ray casts at
 * the element's screen centre, so the choice follows what is on top there. A hidden focus is still
 * remembered in focus_; visible_ only decides whether it shows.
 */
#include "engine/ui/Navigator.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {

// A null `g`, such as a hit whose object is gone, gives false.
bool IsSelfOrBelow(const GameObject* g, const GameObject* root) {
  for (; g; g = g->parent())
    if (g == root) return true;
  return false;
}

/// Higher is on top, in the order the event system's ray cast sorts hits.
bool Above(const RaycastResult& a, const RaycastResult& b) {
  // Equal hits compare false both ways, so callers keep the first candidate they found.
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.depth > b.depth;
}

const Camera* CameraOf(const GameObject& g) {
  const Canvas* canvas = CanvasOf(g);
  return canvas && !canvas->isScreenSpace() ? canvas->eventCamera() : nullptr;
}

/// The element's corners on the screen (pixels).
bool ScreenCorners(const GameObject& g, std::array<Vector2, 4>& out) {
  const RectTransform* rt = g.GetComponent<RectTransform>();
  const Canvas* canvas = CanvasOf(g);
  if (!rt || !canvas) return false;
  auto corners = rt->GetWorldCorners();
  const Camera* cam = canvas->isScreenSpace() ? nullptr : canvas->eventCamera();
  // Without a camera a world-space element has no screen position, so it can never be reachable.
  if (!canvas->isScreenSpace() && !cam) return false;
  for (size_t i = 0; i < 4; ++i) out[i] = cam ? Vector2(cam->WorldToScreenPoint(corners[i])) : Vector2(corners[i]);
  return true;
}

/// Input names the bindings lack read as not pressed, without the input system's complaint (a tool or
/// test with bindings of its own).
bool Bound(const char* name) {
  Runtime* rt = Runtime::TryCurrent();
  const InputSystem* in = rt ? rt->GetSystem<InputSystem>() : nullptr;
  return in && in->bindings().IndexOf(name) >= 0;
}
bool Down(const char* name) { return Bound(name) && Input::GetButtonDown(name); }
bool Held(const char* name) { return Bound(name) && Input::GetButton(name); }

}  // namespace

Navigator::Navigator(UISystem& ui) : ui_(ui) {}

void Navigator::SetFocus(Selectable* s, bool visible) {
  focus_ = s;
  visible_ = visible;
  // Keeps the first Process call from replacing this visibility with the platform default.
  started_ = true;
}

bool Navigator::ScreenCentre(const Selectable& s, Vector2& centre) const {
  std::array<Vector2, 4> c;
  if (!ScreenCorners(s.gameObject(), c)) return false;
  centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  return true;
}

std::optional<RaycastResult> Navigator::Touchable(const Selectable& s) const {
  if (!s.isActiveAndEnabled() || !s.IsInteractable()) return std::nullopt;
  Vector2 p;
  if (!ScreenCentre(s, p)) return std::nullopt;
  // Outside a mask above it: look where the mask would show it, and accept what the mask shows.
  const GameObject* clipRoot = nullptr;
  const Camera* cam = CameraOf(s.gameObject());
  // Masks are taken from the inside out, and each tests the point as already moved by those before
  // it. clipRoot ends as the outermost mask that had to move it.
  for (const GameObject* g = s.gameObject().parent(); g; g = g->parent()) {
    const RectMask* m = g->GetComponent<RectMask>();
    if (!m || !m->enabled() || m->Contains(p, cam)) continue;
    std::array<Vector2, 4> mc;
    if (!ScreenCorners(*g, mc)) return std::nullopt;
    // The one-pixel inset keeps the point off the mask's edge: with a mask from x 100 to 300, a
    // centre at 350 moves to 299. A mask less than two pixels wide or high is refused.
    Vector2 lo = glm::min(glm::min(mc[0], mc[1]), glm::min(mc[2], mc[3])) + Vector2(1.f);
    Vector2 hi = glm::max(glm::max(mc[0], mc[1]), glm::max(mc[2], mc[3])) - Vector2(1.f);
    if (lo.x > hi.x || lo.y > hi.y) return std::nullopt;
    p = glm::clamp(p, lo, hi);
    clipRoot = g;
  }
  std::vector<RaycastResult> hits = ui_.eventSystem().RaycastAll(p);
  if (hits.empty()) return std::nullopt;
  const GameObject* top = hits.front().gameObject.get();
  // Once the point was moved, the element itself need not lie under it, so a hit on anything
  // inside the mask is accepted.
  if (IsSelfOrBelow(top, &s.gameObject()) || (clipRoot && IsSelfOrBelow(top, clipRoot))) return hits.front();
  return std::nullopt;
}

bool Navigator::IsReachable(const Selectable& s) const {
  return s.navigation.mode != NavigationMode::None && Touchable(s).has_value();
}

bool Navigator::TakesPart() const {
  // Asks only for an active element, not a reachable one, so a screen still takes part while a
  // pop-up covers its focusFirst elements.
  for (const Selectable* s : ui_.selectables())
    if (s->focusFirst && s->isActiveAndEnabled()) return true;
  return false;
}

Selectable* Navigator::DefaultFocus() const {
  if (!TakesPart()) return nullptr;
  Selectable* best = nullptr;
  RaycastResult bestHit;
  for (Selectable* s : ui_.selectables()) {
    if (!s->focusFirst || s->navigation.mode == NavigationMode::None) continue;
    auto hit = Touchable(*s);
    if (hit && (!best || Above(*hit, bestHit))) {
      best = s;
      bestHit = *hit;
    }
  }
  if (best) return best;
  // A pop-up without its own first element: the reachable one nearest the top-left corner.
  float bestScore = 0.f;
  for (Selectable* s : ui_.selectables()) {
    Vector2 c;
    if (!IsReachable(*s) || !ScreenCentre(*s, c)) continue;
    // Screen y grows upward and the lowest score wins: (100, 700) scores -1300 and beats (300,
    // 700) at -1100. One pixel down weighs as much as two to the right.
    float score = c.x - 2.f * c.y;  // rows first, then left to right
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  return best;
}

Selectable* Navigator::FindNext(const Selectable& from, NavDirection d) const {
  const Navigation& nav = from.navigation;
  if (nav.mode == NavigationMode::Explicit) {
    const Ref<Selectable>& r = d == NavDirection::Up     ? nav.selectOnUp
                               : d == NavDirection::Down ? nav.selectOnDown
                               : d == NavDirection::Left ? nav.selectOnLeft
                                                         : nav.selectOnRight;
    Selectable* s = r.get();
    // An unreachable neighbour ends the move; there is no fall back to the search by distance
    // below.
    return s && IsReachable(*s) ? s : nullptr;
  }
  bool vertical = d == NavDirection::Up || d == NavDirection::Down;
  if ((nav.mode == NavigationMode::Horizontal && vertical) || (nav.mode == NavigationMode::Vertical && !vertical)) return nullptr;
  Vector2 dir = d == NavDirection::Up ? Vector2(0, 1) : d == NavDirection::Down ? Vector2(0, -1) : d == NavDirection::Left ? Vector2(-1, 0) : Vector2(1, 0);
  Vector2 origin;
  if (!ScreenCentre(from, origin)) return nullptr;
  // The nearest element in a 60° half-cone about the direction; sideways distance counts double, so
  // the next element of a row wins over a nearer one of the row below.
  Selectable* best = nullptr;
  float bestCost = 0.f;
  for (Selectable* s : ui_.selectables()) {
    if (s == &from) continue;
    Vector2 c;
    if (!ScreenCentre(*s, c)) continue;
    Vector2 v = c - origin;
    float along = glm::dot(v, dir);
    // Length of the part of v at right angles to dir. Going right, v = (100, 30) costs 100 + 60 =
    // 160 and beats the nearer (50, -60), which costs 50 + 120 = 170.
    float across = std::abs(v.x * dir.y - v.y * dir.x);
    // The first test drops elements behind or level with the origin; 1.8 is roughly the tangent of
    // 60 degrees.
    if (along <= 1.f || across > along * 1.8f) continue;
    float cost = along + 2.f * across;
    if (best && cost >= bestCost) continue;
    // Tested last because it ray casts, so only a candidate that would become the best pays for
    // it.
    if (!IsReachable(*s)) continue;
    best = s;
    bestCost = cost;
  }
  return best;
}

bool Navigator::Move(NavDirection d) {
  Selectable* f = focused();
  // Without a focus the press only picks the starting element; its direction is not used.
  if (!f) {
    f = DefaultFocus();
    if (!f) return false;
    SetFocus(f, true);
    return true;
  }
  Selectable* next = FindNext(*f, d);
  if (!next) return false;
  SetFocus(next, true);
  if (auto* rt = next->GetComponent<RectTransform>())
    if (ScrollView* sv = next->GetComponentInParent<ScrollView>()) sv->Reveal(*rt);
  return true;
}

bool Navigator::Submit() {
  Selectable* f = focused();
  if (!f || !f->isActiveAndEnabled() || !f->IsInteractable()) return false;
  f->FlashPressed();
  // Selectables that are not buttons just flash, and the call still returns true.
  if (auto* b = dynamic_cast<Button*>(f)) b->Press();
  return true;
}

bool Navigator::Cancel() {
  Button* best = nullptr;
  RaycastResult bestHit;
  for (Selectable* s : ui_.selectables()) {
    auto* b = dynamic_cast<Button*>(s);
    if (!b || !b->pressOnCancel) continue;
    // Uses Touchable rather than IsReachable, so a back button with navigation None still answers.
    // With several candidates the topmost one wins.
    auto hit = Touchable(*b);
    if (hit && (!best || Above(*hit, bestHit))) {
      best = b;
      bestHit = *hit;
    }
  }
  if (!best) return false;
  best->FlashPressed();
  best->Press();
  return true;
}

void Navigator::PointerPressed(Selectable& s) {
  // Elements outside navigation leave the current focus as it was.
  if (s.navigation.mode == NavigationMode::None || !TakesPart()) return;
  focus_ = &s;
  visible_ = false;
  started_ = true;
}

int Navigator::ReadDirection() {
  double now = Time::unscaledTime();
  // A new press takes over from a held direction. The index returned is cast to NavDirection in
  // Process, so kDirections must keep the enum's order.
  for (int i = 0; i < 4; ++i)
    if (Down(kDirections[i])) {
      heldDirection_ = i;
      // With the default timings, a press at 10.00 s first repeats at 10.45 s and then about every
      // 0.12 s.
      nextRepeat_ = now + repeatDelay;
      return i;
    }
  if (heldDirection_ >= 0) {
    // After a release, another direction still held does not take over; it has to be pressed
    // again.
    if (!Held(kDirections[heldDirection_])) {
      heldDirection_ = -1;
    } else if (now >= nextRepeat_) {
      // Counted from now, not from the missed time, so a long frame gives one step instead of a
      // burst.
      nextRepeat_ = now + repeatInterval;
      return heldDirection_;
    }
  }
  return -1;
}

void Navigator::Process() {
  if (!started_) {
    visible_ = !Application::isMobilePlatform();
    started_ = true;
  }
  if (ui_.eventSystem().anyPressThisFrame()) visible_ = false;
  // All inputs are read before any early return, so the held direction stays up to date even when
  // the frame ends at Cancel or on a screen that takes no part.
  bool cancel = Down(kCancel);
  bool submit = Down(kSubmit);
  int dir = ReadDirection();
  // Comes before TakesPart, so the back button works on screens without a focusFirst element. A
  // handled cancel drops this frame's direction and submit.
  if (cancel && Cancel()) return;
  if (!TakesPart()) {
    focus_.reset();
    return;
  }

  Selectable* f = focused();
  if (f && !IsReachable(*f)) focus_.reset();
  if (!focus_) {
    Selectable* d = DefaultFocus();
    if (!d) return;  // nothing reachable (a pop-up without buttons)
    focus_ = d;
  }
  // Runs before submit: with the focus shown, pressing both in one frame moves first and then
  // presses the new element.
  if (dir >= 0) {
    if (!visible_) visible_ = true;
    else Move(static_cast<NavDirection>(dir));
  }
  if (submit) {
    if (!visible_) visible_ = true;
    else Submit();
  }
}

// Read `corners` only when this returns true. The active check hides the frame even if the element
// was switched off after Process ran.
bool Navigator::FocusFrame(std::array<Vector2, 4>& corners) const {
  Selectable* f = focused();
  if (!visible_ || !f || !f->isActiveAndEnabled()) return false;
  return ScreenCorners(f->gameObject(), corners);
}

}  // namespace engine::ui
