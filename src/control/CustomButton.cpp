/*
 * Keeps a pointer-over flag on top of the engine button, calling the base handler first so the
 * widget's own enter and exit handling still runs.
 */
#include "control/CustomButton.h"

#include "engine/assets/Serialize.h"

namespace kit {

void CustomButton::Reflect(engine::Fields<CustomButton>& f) { f.Inherit<engine::ui::Button>(); }

void CustomButton::OnPointerEnter(engine::ui::PointerEventData& eventData) {
  Button::OnPointerEnter(eventData);
  IsPointerInside = true;
}

void CustomButton::OnPointerExit(engine::ui::PointerEventData& eventData) {
  Button::OnPointerExit(eventData);
  IsPointerInside = false;
}

}  // namespace kit
