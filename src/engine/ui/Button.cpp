#include "engine/ui/Button.h"

#include "engine/assets/Serialize.h"

namespace engine::ui {

void Button::Reflect(Fields<Button>& f) {
  f.Inherit<Selectable>();
  f("onClick", &Button::onClickCalls)("pressOnCancel", &Button::pressOnCancel);
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // A call may deactivate or destroy this button (a panel closes): iterate over a copy.
  std::vector<PersistentCall> calls = onClickCalls;
  for (const PersistentCall& c : calls) c.Invoke();
  onClick.SafeInvoke();
}

}  // namespace engine::ui
