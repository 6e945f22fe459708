/*
 * Turns pointer events and focus into one of four states and fades the target graphic's tint to
 * match. The pointer handlers do no tinting themselves: they edit two id lists, inside_ and down_.
 * RefreshTransition later derives the state from those lists, the flash deadline and the
 * navigator, compares it with the last one shown and starts a fade when they differ. Enabling
 * forgets what was shown, so the next tint is applied at once.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/time/Time.h"
#include "engine/ui/UISystem.h"

template <>
struct engine::EnumNames<engine::ui::Transition> {
  static constexpr std::pair<engine::ui::Transition, const char*> values[] = {{engine::ui::Transition::None, "None"},
                                                                             {engine::ui::Transition::ColorTint, "ColorTint"}};
};

namespace engine::ui {

namespace {
// A repeated event for the same id leaves one entry, so both lists behave as sets.
void AddId(std::vector<int>& v, int id) {
  if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
}
void RemoveId(std::vector<int>& v, int id) { v.erase(std::remove(v.begin(), v.end(), id), v.end()); }
}  // namespace

void Selectable::Reflect(Fields<Selectable>& f) {
  f("interactable", &Selectable::interactable)("transition", &Selectable::transition)("colors", &Selectable::colors)(
      "targetGraphic", &Selectable::targetGraphic)("navigation", &Selectable::navigation)("focusFirst", &Selectable::focusFirst);
}

void Selectable::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  if (!targetGraphic.assigned()) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  shown_ = false;
  RefreshTransition();
}

void Selectable::OnDisable() {
  // The release or exit may never reach a disabled object; ids left here would make it look held
  // or hovered when it is enabled again.
  down_.clear();
  inside_.clear();
  shown_ = false;
  if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint)
    g->CrossFadeColor(Color::white(), 0.f, true, true);
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(gameObject()); }

bool Selectable::IsPressed() const {
  if (!isActiveAndEnabled() || !IsInteractable()) return false;
  // A flash counts as pressed with no pointer involved, so it is tested before the id lists.
  if (Time::unscaledTime() < flashUntil_) return true;
  // The same id must be in both lists: with down_ {1} and inside_ {2} the result is false.
  for (int id : down_)
    if (std::find(inside_.begin(), inside_.end(), id) != inside_.end()) return true;
  return false;
}

bool Selectable::IsHighlighted() const {
  return isActiveAndEnabled() && IsInteractable() && (!inside_.empty() || IsFocused());
}

bool Selectable::IsFocused() const {
  const UISystem* ui = UISystem::Get();
  return ui && ui->navigator().focusVisible() && ui->navigator().focused() == this;
}

void Selectable::FlashPressed(float seconds) { flashUntil_ = Time::unscaledTime() + seconds; }

SelectionState Selectable::currentSelectionState() const {
  // The order sets the priority: a held button is usually hovered too, so Pressed has to be tested
  // before Highlighted.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (IsPressed()) return SelectionState::Pressed;
  if (IsHighlighted()) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::OnPointerEnter(PointerEventData& e) { AddId(inside_, e.pointerId); }
void Selectable::OnPointerExit(PointerEventData& e) { RemoveId(inside_, e.pointerId); }
void Selectable::OnPointerDown(PointerEventData& e) {
  AddId(down_, e.pointerId);
  // Keys and pads carry on from what was last touched (the focus stays hidden until they are used).
  if (UISystem* ui = UISystem::Get()) ui->navigator().PointerPressed(*this);
}
void Selectable::OnPointerUp(PointerEventData& e) { RemoveId(down_, e.pointerId); }

void Selectable::RefreshTransition() {
  SelectionState s = currentSelectionState();
  // Returning on an unchanged state keeps a running fade from being restarted every frame.
  if (shown_ && s == shownState_) return;
  bool instant = !shown_;
  shown_ = true;
  shownState_ = s;
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = s == SelectionState::Disabled      ? colors.disabledColor
            : s == SelectionState::Pressed     ? colors.pressedColor
            : s == SelectionState::Highlighted ? colors.highlightedColor
                                               : colors.normalColor;
  // The multiplier scales alpha as well: 2 turns (0.4, 0.4, 0.4, 0.5) into (0.8, 0.8, 0.8, 1).
  float m = colors.colorMultiplier;
  g->CrossFadeColor(Color(c.r * m, c.g * m, c.b * m, c.a * m), instant ? 0.f : colors.fadeDuration, true, true);
}

}  // namespace engine::ui
