/*
 * Turns pointer samples, from the devices or from virtual pointers, into calls on handler
 * components. For each sample Process casts a ray, then runs hover, press, drag, release and
 * scroll in that order, with the state between frames kept in one PointerEventData per pointer id.
 * Events climb from the object hit to the nearest ancestor with a matching handler. The order
 * matters: scrolling uses the object that hover stored, and a drag must cancel the click before
 * the release looks at it.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {

template <class H>
bool HasHandler(const GameObject& go) {
  for (H* h : go.GetComponents<H>())
    if (auto* c = dynamic_cast<Component*>(h); c && c->isActiveAndEnabled()) return true;
  return false;
}

/// Calls `fn` on every active, enabled handler of kind H on `go`. True when there was one.
template <class H, class F>
bool Execute(GameObject* go, F fn) {
  if (!go) return false;
  bool any = false;
  for (H* h : go->GetComponents<H>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (!c || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a handler that throws still counts as having been there.
    any = true;
    // Caught per handler, so one that throws keeps neither the other handlers nor the pointer's
    // own bookkeeping from running.
    try {
      fn(*h);
    } catch (const std::exception& e) {
      Log::Error("[{}] a pointer handler threw: {}", go->name(), e.what());
    } catch (...) {
      Log::Error("[{}] a pointer handler threw", go->name());
    }
  }
  return any;
}

/// The first object from `go` upward with an active, enabled handler of kind H.
template <class H>
GameObject* HandlerAbove(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent())
    if (HasHandler<H>(*g)) return g;
  return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
  UISystem* ui = UISystem::Get();
  return ui ? &ui->eventSystem() : nullptr;
}

bool EventSystem::IsPointerOverUI(const Vector2& screenPoint) {
  EventSystem* es = current();
  return es && es->IsPointerOverGameObject(screenPoint);
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) const {
  std::vector<RaycastResult> hits;
  for (Canvas* canvas : ui_.RootCanvases()) {
    const bool screen = canvas->isScreenSpace();
    Camera* cam = screen ? nullptr : canvas->eventCamera();
    if (!screen) {
      // A canvas on a layer its camera does not draw takes no pointers either.
      if (!cam || !cam->cullingMask.Contains(canvas->gameObject().layer())) continue;
      Vector3 vp = cam->ScreenToViewportPoint(Vector3(screenPoint, 0.f));
      if (vp.x < cam->rect.x || vp.y < cam->rect.y || vp.x > cam->rect.x + cam->rect.z || vp.y > cam->rect.y + cam->rect.w) continue;
    }
    ui_.ForEachGraphic(*canvas, [&](Graphic& g, int depth, const MaskStack& masks) {
      if (!g.Raycast(screenPoint, cam)) return;
      for (const RectMask* m : masks)
        if (!m->Contains(screenPoint, cam)) return;  // cut away by a mask
      RaycastResult r;
      r.gameObject = &g.gameObject();
      r.graphic = &g;
      r.sortingOrder = canvas->sortingOrder;
      r.depth = depth;
      r.screenPosition = screenPoint;
      if (screen) {
        r.worldPosition = Vector3(screenPoint, 0.f);
      } else {
        Vector2 local;
        g.rectTransform().ScreenPointToLocal(screenPoint, cam, local);
        r.worldPosition = g.transform().TransformPoint(Vector3(local, 0.f));
        r.distance = Vec3::Distance(cam->transform().position(), r.worldPosition);
        // Replaces the authored order, so world-space hits are ranked among themselves by distance
        // from the camera.
        r.sortingOrder = INT32_MIN;  // below every screen-space canvas
      }
      hits.push_back(r);
    });
  }
  // Puts the topmost hit first: higher sortingOrder, then nearer, then greater depth. On one
  // screen canvas a graphic at depth 9 comes before one at depth 4. Full ties keep the order in
  // which they were visited.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.depth > b.depth;
  });
  return hits;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  // Answers from the hover state of the last Process without casting a new ray; an unknown id
  // gives false.
  const PointerEventData* d = pointer(pointerId);
  return d && d->pointerEnter;
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

void EventSystem::SetVirtualPointer(int pointerId, const Vector2& position, bool held, bool isTouch) {
  virtual_ = true;
  // Cancels a pending ClearVirtualPointers, so virtual input stays in charge.
  releaseVirtual_ = false;
  Virtual& v = virtualPointers_[pointerId];
  v.position = position;
  v.held = held;
  v.touch = isTouch;
}

void EventSystem::ScrollVirtualPointer(int pointerId, const Vector2& position, const Vector2& delta) {
  virtual_ = true;
  releaseVirtual_ = false;
  Virtual& v = virtualPointers_[pointerId];
  v.position = position;
  v.touch = false;
  // Adds up until the next VirtualSamples takes it, so several calls within a frame are not lost.
  v.scroll += delta;
}

void EventSystem::ClearVirtualPointers() {
  // The pointers are let go but not erased, so the next VirtualSamples can still report their
  // releases before device input returns.
  for (auto& [id, v] : virtualPointers_) v.held = false;
  releaseVirtual_ = true;
}

std::vector<EventSystem::Sample> EventSystem::VirtualSamples() {
  std::vector<Sample> out;
  for (auto it = virtualPointers_.begin(); it != virtualPointers_.end();) {
    Virtual& v = it->second;
    Sample s;
    s.id = it->first;
    s.position = v.position;
    s.held = v.held;
    // Press and release come from comparing with the last sampling, so a pointer set held and then
    // let go between two samplings reports neither.
    s.pressed = v.held && !v.wasHeld;
    s.released = !v.held && v.wasHeld;
    s.touch = v.touch;
    s.scroll = v.scroll;
    v.scroll = Vector2(0.f);
    v.wasHeld = v.held;
    // A touch is there while held and reports its release once; a mouse-like pointer stays (hovering)
    // until the virtual pointers are cleared.
    if (!v.touch || v.held || s.released) out.push_back(s);
    // A virtual mouse that was held at the clearing reports its release in the sample above and is
    // erased in this same pass.
    bool gone = !v.held && (v.touch || releaseVirtual_);
    it = gone ? virtualPointers_.erase(it) : std::next(it);
  }
  if (releaseVirtual_ && virtualPointers_.empty()) {
    virtual_ = false;
    releaseVirtual_ = false;
  }
  return out;
}

std::vector<EventSystem::Sample> EventSystem::DeviceSamples() const {
  std::vector<Sample> out;
  // When the mouse simulates touch it gets no sample of its own, so one press is not counted
  // twice.
  if (!Input::simulateTouchWithMouse()) {
    Sample m;
    m.id = PointerEventData::kMouse;
    m.position = Input::mousePosition();
    m.held = Input::GetMouseButton(0);
    m.pressed = Input::GetMouseButtonDown(0);
    m.released = Input::GetMouseButtonUp(0);
    m.scroll = Input::mouseScrollDelta();
    out.push_back(m);
  }
  for (const Touch& t : Input::touches()) {
    Sample s;
    s.id = t.fingerId;
    s.position = t.position;
    s.touch = true;
    s.pressed = t.phase == TouchPhase::Began;
    // A cancelled touch is released like one that ended.
    s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    s.held = !s.released;
    out.push_back(s);
  }
  return out;
}

void EventSystem::Process() {
  pressedThisFrame_ = false;
  std::vector<Sample> samples = virtual_ ? VirtualSamples() : DeviceSamples();
  // Pointers that went away without a release (a device change, virtual pointers cleared): release
  // and leave what they held.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool seen = std::any_of(samples.begin(), samples.end(), [&](const Sample& s) { return s.id == it->first; });
    if (seen) {
      ++it;
      continue;
    }
    PointerEventData& d = it->second;
    // With nothing under the pointer, Release sends the pointer-up but cannot produce a click. The
    // drag then ends and hover leaves last, as with a normal release.
    if (d.pressed) Release(d, nullptr);
    if (d.dragging) EndDrag(d);
    HandleHover(d, nullptr);
    hovered_.erase(it->first);
    it = pointers_.erase(it);
  }
  for (const Sample& s : samples) {
    auto [it, fresh] = pointers_.try_emplace(s.id);
    PointerEventData& d = it->second;
    d.pointerId = s.id;
    d.isTouch = s.touch;
    // A new pointer has no earlier position, so its first delta is zero instead of a jump from the
    // default one.
    d.delta = fresh ? Vector2(0.f) : s.position - d.position;
    d.position = s.position;
    d.used = false;
    std::vector<RaycastResult> hits = RaycastAll(s.position);
    // An empty result replaces the old one when nothing is hit, so no former object lingers.
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* over = d.pointerCurrentRaycast.gameObject.get();

    // A mouse hovers all the time, a touch only from its press on.
    if (!s.touch || s.pressed || d.pressed) HandleHover(d, over);
    if (s.pressed) {
      Press(d, over);
      pressedThisFrame_ = true;
    }
    // Skipped in the frame of the press. It still runs in the frame of the release, before
    // Release, so a quick swipe that passes the threshold only then does not click.
    if (d.pressed && !s.pressed) Drag(d);
    if (s.released) {
      Release(d, over);
      if (d.dragging) EndDrag(d);
      if (s.touch) HandleHover(d, nullptr);
    }
    if (s.scroll != Vector2(0.f)) Scroll(d, s.scroll);
    // Must come last, since d and it refer to the entry erased here. A mouse keeps its entry, and
    // with it the click count.
    if (s.touch && !s.held) {
      hovered_.erase(s.id);
      pointers_.erase(it);
    }
  }
}

void EventSystem::HandleHover(PointerEventData& d, GameObject* over) {
  std::vector<Ref<GameObject>>& hovered = hovered_[d.pointerId];
  std::vector<GameObject*> chain;
  // The chain holds the object and all its ancestors, so moving between two children of one panel
  // leaves and enters the children but not the panel.
  for (GameObject* g = over; g; g = g->parent()) chain.push_back(g);
  auto inChain = [&](GameObject* g) { return std::find(chain.begin(), chain.end(), g) != chain.end(); };
  // Leave what is no longer under the pointer (deepest first), enter what newly is (outermost first).
  std::vector<Ref<GameObject>> old = hovered;
  for (const Ref<GameObject>& h : old)
    if (GameObject* g = h.get(); g && !inChain(g))
      Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    GameObject* g = *it;
    bool was = std::any_of(old.begin(), old.end(), [&](const Ref<GameObject>& h) { return h.get() == g; });
    if (!was) Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
  }
  hovered.clear();
  for (GameObject* g : chain) hovered.push_back(g);
  // Set after the handlers have run, so during enter and exit calls pointerEnter still names the
  // former object.
  d.pointerEnter = over;
}

void EventSystem::Press(PointerEventData& d, GameObject* over) {
  d.pressed = true;
  d.eligibleForClick = true;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.rawPointerPress = over;
  GameObject* target = HandlerAbove<IPointerDownHandler>(over);
  if (target) Execute<IPointerDownHandler>(target, [&](IPointerDownHandler& x) { x.OnPointerDown(d); });
  else target = HandlerAbove<IPointerClickHandler>(over);
  d.pointerPress = target;
  // Looked up apart from the press target, so a button inside a draggable list can be pressed
  // while the list stands ready to drag.
  d.pointerDrag = HandlerAbove<IDragHandler>(over);
  d.dragging = false;
}

void EventSystem::Drag(PointerEventData& d) {
  GameObject* drag = d.pointerDrag.get();
  if (!drag) return;
  if (!d.dragging) {
    // Measured from the press point and not per frame, so small wobbles stay a click while slow
    // movement still adds up to a drag.
    if (Vec2::Distance(d.position, d.pressPosition) < dragThreshold) return;
    d.dragging = true;
    // The press becomes a drag: no click, and what it held lets go now.
    d.eligibleForClick = false;
    if (GameObject* pressed = d.pointerPress.get(); pressed && pressed != drag)
      Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& x) { x.OnPointerUp(d); });
    // The object dragged keeps its press if it was also the one pressed, and gets its pointer-up
    // from Release; otherwise the reset prevents a second pointer-up.
    if (d.pointerPress.get() != drag) d.pointerPress.reset();
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& x) { x.OnBeginDrag(d); });
  }
  // The first OnDrag can follow OnBeginDrag in the same frame; a pointer that rests sends none.
  if (d.delta != Vector2(0.f)) Execute<IDragHandler>(drag, [&](IDragHandler& x) { x.OnDrag(d); });
}

void EventSystem::EndDrag(PointerEventData& d) {
  if (GameObject* drag = d.pointerDrag.get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& x) { x.OnEndDrag(d); });
  d.dragging = false;
  // Cleared so that no drag can begin again before the next Press chooses a target.
  d.pointerDrag.reset();
}

void EventSystem::Scroll(PointerEventData& d, const Vector2& delta) {
  d.scrollDelta = delta;
  if (GameObject* target = HandlerAbove<IScrollHandler>(d.pointerEnter.get()))
    Execute<IScrollHandler>(target, [&](IScrollHandler& x) { x.OnScroll(d); });
  // The delta holds only during the handler calls, so later events do not see an old scroll.
  d.scrollDelta = Vector2(0.f);
}

void EventSystem::Release(PointerEventData& d, GameObject* over) {
  GameObject* pressed = d.pointerPress.get();
  if (pressed) Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& x) { x.OnPointerUp(d); });
  GameObject* clickHere = HandlerAbove<IPointerClickHandler>(over);
  // The click goes out only if the nearest click handler under the release is the object pressed.
  // Pressing a button's label and releasing on its icon still clicks; releasing on another button
  // does not.
  if (pressed && d.eligibleForClick && pressed == clickHere) {
    float now = Time::unscaledTime();
    // Mouse clicks on one spot at 1.0, 1.2 and 2.0 seconds count 1, 2 and 1. Unscaled time keeps
    // this independent of the game's time scale.
    d.clickCount = now - d.clickTime < 0.3f ? d.clickCount + 1 : 1;
    d.clickTime = now;
    Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& x) { x.OnPointerClick(d); });
  }
  // Cleared after the calls, so the up and click handlers can still read what was pressed.
  d.pressed = false;
  d.eligibleForClick = false;
  d.pointerPress.reset();
  d.rawPointerPress.reset();
}

}  // namespace engine::ui
