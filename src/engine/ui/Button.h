#pragma once
// A clickable widget: onClick is raised when a pointer goes down and comes up on it (and it is
// interactable then).

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;
  /// Raises onClick as a click would (when active and interactable).
  void Press();

  static void Reflect(Fields<Button>& f);
};

}  // namespace engine::ui
