#pragma once
// Base of interactive widgets (Button): tracks the pointers on it and shows its state through a
// colour-tint transition on its target graphic.
//
// State: Disabled when not interactable (its own flag or a canvas group above it); Pressed while some
// pointer that went down on it is also over it (sliding a thumb off a held button releases it, sliding
// back on presses it again); Highlighted while a pointer is over it; Normal otherwise. Every pointer is
// tracked by its id, so two fingers on two buttons hold both, and lifting one finger does not release
// a button another finger holds. The UI system refreshes the transition once per frame after routing
// the pointers; a change of state fades the tint, the first one after enabling is immediate.
//
// Keys and a gamepad move a focus between selectables (Navigator.h): the focused one shows the
// highlighted colour and the focus frame while the focus is visible; `focusFirst` marks where the
// focus starts on a screen or pop-up (and opts the screen into key and pad navigation at all).

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Navigation.h"
#include "engine/ui/PointerHandlers.h"

namespace engine::ui {

class Graphic;

enum class Transition { None, ColorTint };
enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  ///< the graphic tinted (the Graphic on this object when unset)
  Navigation navigation;
  bool focusFirst = false;  ///< the focus starts here when this is the topmost such element reachable

  /// Own flag and every canvas group above.
  bool IsInteractable() const;
  /// Interactable and held by a pointer that is over it.
  bool IsPressed() const;
  /// Some pointer is over it, or it has the visible focus.
  bool IsHighlighted() const;
  /// It has the keyboard and gamepad focus, and the focus is shown.
  bool IsFocused() const;
  /// Shows the pressed state for `seconds` of real time (a press through Submit).
  void FlashPressed(float seconds = 0.12f);
  SelectionState currentSelectionState() const;

  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

  /// Starts the transition to the current state when it changed (the UI system calls it each frame).
  void RefreshTransition();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Selectable>& f);

 protected:
  std::vector<int> down_;    ///< pointers that went down on it and have not been released
  std::vector<int> inside_;  ///< pointers over it

 private:
  double flashUntil_ = -1.0;  ///< unscaled time until which it shows pressed
  bool shown_ = false;  ///< a state has been shown since the last enable
  SelectionState shownState_ = SelectionState::Normal;
};

}  // namespace engine::ui
