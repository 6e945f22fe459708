#pragma once
// Routes pointers to user-interface elements: the mouse (pointer id −1, its left button) and every
// finger (its touch id), each to the topmost element under it.
//
// Once per frame, after input is sampled (the UI system's BeforeUpdate), each pointer is cast into the
// canvases; the topmost hit is what it hovers. Events, in this order per pointer: exit/enter as the
// hover changes (a finger hovers only while it is down), down on a press (to the first down handler
// on the hit element or its parents; the press then belongs to that object, or to the first click
// handler when no down handler exists), and on a release up to the object that took the press and a
// click when the release happens over the same click handler. A finger that lifts also exits. A
// press and a release between two frames give the whole sequence in one frame.
//
// Drags: a press remembers the first drag handler above the element it went down on. Once the
// pointer has moved `dragThreshold` pixels from where it went down the drag begins: that handler gets
// begin-drag, then a drag each frame the pointer moves, and end-drag on the release; the press stops
// counting as a click and the pressed element gets its up event at once (a button in a scroll view
// does not stay pressed while the list scrolls). The mouse wheel goes as a scroll to the first scroll
// handler above the element the mouse hovers.
//
// Topmost: screen-space canvases before world-space ones; among screen-space canvases the higher
// sortingOrder, then the later in draw order; among world-space canvases the nearer to their camera.
//
// The same cast answers IsPointerOverGameObject(point): the player's input asks it before it starts
// a camera drag. Tests, replays and bots can drive virtual pointers instead of the devices.

#include <map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace engine::ui {

class UISystem;

class EventSystem {
 public:
  explicit EventSystem(UISystem& ui) : ui_(ui) {}

  /// The current runtime's event system, or null when no UI system is installed.
  static EventSystem* current();
  /// False without an event system.
  static bool IsPointerOverUI(const Vector2& screenPoint);

  /// Every element under the point that takes pointers, topmost first.
  std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint) const;
  bool IsPointerOverGameObject(const Vector2& screenPoint) const { return !RaycastAll(screenPoint).empty(); }
  /// The pointer hovers an element now (the mouse with kMouse).
  bool IsPointerOverGameObject(int pointerId) const;
  /// The state of a pointer seen this frame, or null.
  const PointerEventData* pointer(int pointerId) const;

  // ---- virtual pointers (replace the devices while any is set) ----
  /// Puts a pointer at a screen point, held or not. A touch that is not held is released (and gone
  /// after the next frame); a mouse-like pointer stays and hovers.
  void SetVirtualPointer(int pointerId, const Vector2& position, bool held, bool isTouch = true);
  /// Turns the wheel of a virtual mouse-like pointer for the next frame (notches, y away from the user).
  void ScrollVirtualPointer(int pointerId, const Vector2& position, const Vector2& delta);
  /// Back to the devices (held virtual pointers are released on the next frame).
  void ClearVirtualPointers();
  bool usingVirtualPointers() const { return virtual_; }

  /// One frame of routing (the UI system calls it).
  void Process();
  /// A pointer went down this frame (the focus hides when one does).
  bool anyPressThisFrame() const { return pressedThisFrame_; }

  /// Screen pixels a held pointer moves before a drag begins.
  float dragThreshold = 10.f;

 private:
  struct Sample {
    int id = 0;
    Vector2 position{0.f};
    bool held = false, pressed = false, released = false, touch = false;
    Vector2 scroll{0.f};
  };
  struct Virtual {
    Vector2 position{0.f};
    bool held = false, wasHeld = false, touch = true;
    Vector2 scroll{0.f};
  };
  std::vector<Sample> DeviceSamples() const;
  std::vector<Sample> VirtualSamples();
  void HandleHover(PointerEventData& d, GameObject* over);
  void Press(PointerEventData& d, GameObject* over);
  void Release(PointerEventData& d, GameObject* over);
  void Drag(PointerEventData& d);
  void EndDrag(PointerEventData& d);
  void Scroll(PointerEventData& d, const Vector2& delta);

  UISystem& ui_;
  std::map<int, PointerEventData> pointers_;
  std::map<int, std::vector<Ref<GameObject>>> hovered_;
  std::map<int, Virtual> virtualPointers_;
  bool virtual_ = false;
  bool releaseVirtual_ = false;
  bool pressedThisFrame_ = false;
};

}  // namespace engine::ui
