#pragma once
// Keyboard and gamepad control of the user interface: a focus that the arrow keys or the d-pad move
// between selectables, Submit (Return, pad A) presses the focused button, and Cancel (Escape, pad B)
// presses the screen's back button (a Button with pressOnCancel). The inputs are the named buttons
// "MenuUp", "MenuDown", "MenuLeft", "MenuRight", "Submit" and "Cancel" of input.json, so a scripted
// run can press them too; a held direction repeats after `repeatDelay`, every `repeatInterval`
// (real time).
//
// Which elements take part: a screen opts in by marking at least one selectable `focusFirst` (the
// in-level controls shown while driving mark none, so the arrows drive the car and pad A stays the
// handbrake). An element is reachable when it is live, interactable, its navigation is not None and
// a pointer could touch it: the topmost element at its centre is itself or one of its children. So
// the buttons under a pop-up's full-screen backdrop drop out while it is shown, and the pop-up's come
// in. An element that a mask (RectMask) cuts away counts as reachable when the masked area is (a
// scroll view then scrolls it into view, ScrollView::Reveal).
//
// The focus starts at (and returns to, once its element is no longer reachable) the topmost
// reachable focusFirst element, or, when there is none, the reachable element nearest the top-left.
// It is shown as a frame round the element and the element's highlighted colour; it shows on desktop
// from the start and hides on a touch or a click (on the mobile platform it starts hidden). The first
// direction or Submit press after it was hidden only shows it again.

#include <array>
#include <optional>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/RaycastResult.h"

namespace engine::ui {

class Selectable;
class UISystem;

enum class NavDirection { Up, Down, Left, Right };

class Navigator {
 public:
  explicit Navigator(UISystem& ui);

  static constexpr const char* kSubmit = "Submit";
  static constexpr const char* kCancel = "Cancel";
  static constexpr const char* kDirections[4] = {"MenuUp", "MenuDown", "MenuLeft", "MenuRight"};

  /// The focused element (shown or not), or null.
  Selectable* focused() const { return focus_.get(); }
  bool focusVisible() const { return visible_ && focus_; }
  void SetFocus(Selectable* s, bool visible = true);
  void HideFocus() { visible_ = false; }

  /// One frame: reads the inputs and moves, presses or cancels (the UI system calls it).
  void Process();
  /// What the inputs do (public for tests and tools). False when nothing happened.
  bool Move(NavDirection d);
  bool Submit();
  bool Cancel();

  /// See the header comment.
  bool IsReachable(const Selectable& s) const;
  /// Where the focus starts on the current screen, or null when the screen does not take part.
  Selectable* DefaultFocus() const;
  /// The element the focus moves to from `from` in direction `d`, or null.
  Selectable* FindNext(const Selectable& from, NavDirection d) const;
  /// Screen corners (pixels, bottom-left origin) of the focused element while the focus is shown.
  bool FocusFrame(std::array<Vector2, 4>& corners) const;
  /// A pointer went down on `s`: the focus moves there, hidden.
  void PointerPressed(Selectable& s);

  Color focusColor{1.f, 0.8f, 0.2f, 1.f};
  float repeatDelay = 0.45f;    ///< seconds
  float repeatInterval = 0.12f;  ///< seconds

 private:
  /// The hit at the element's centre (moved into its masks) when a pointer could touch it there.
  std::optional<RaycastResult> Touchable(const Selectable& s) const;
  bool ScreenCentre(const Selectable& s, Vector2& centre) const;
  bool TakesPart() const;
  int ReadDirection();

  UISystem& ui_;
  Ref<Selectable> focus_;
  bool visible_ = true;
  bool started_ = false;
  int heldDirection_ = -1;
  double nextRepeat_ = 0.0;
};

}  // namespace engine::ui
