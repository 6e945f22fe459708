#include "engine/ui/Button.h"

#include "engine/assets/Serialize.h"

namespace engine::ui {

void Button::Reflect(Fields<Button>& f) { f.Inherit<Selectable>(); }

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.SafeInvoke();
}

}  // namespace engine::ui
