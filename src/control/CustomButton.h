#pragma once
// The hold button of the touch controls: a UI button that also says whether it is held down right now
// (Pressed: a pointer that went down on it is still on it) and whether a pointer is over it.

#include "engine/assets/FieldsFwd.h"
#include "engine/ui/Button.h"

namespace kit {

class CustomButton : public engine::ui::Button {
 public:
  /// Set when a pointer enters the button, cleared when one leaves (nothing else reads it).
  bool IsPointerInside = false;

  /// Held down right now (the widget's pressed state).
  bool Pressed() const { return IsPressed(); }

  void OnPointerEnter(engine::ui::PointerEventData& eventData) override;
  void OnPointerExit(engine::ui::PointerEventData& eventData) override;

  static void Reflect(engine::Fields<CustomButton>& f);
};

}  // namespace kit
