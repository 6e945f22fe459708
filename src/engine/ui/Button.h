#pragma once
// A clickable widget: a tap or click (a pointer going down and coming up on it) or the Submit input
// while it has the focus presses it, when it is interactable. A press runs the authored calls of
// "onClick" in order, then the code listeners of `onClick`.
//
// `pressOnCancel` makes it the back button of its screen: the Cancel input (Escape, pad B) presses
// the topmost such button that a pointer could reach (a pop-up's close button before the screen's
// own back button under it).

#include <vector>

#include "engine/assets/PersistentCall.h"
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  std::vector<PersistentCall> onClickCalls;  ///< "onClick" in data
  bool pressOnCancel = false;

  void OnPointerClick(PointerEventData& eventData) override;
  /// Presses the button as a click would (when active and interactable).
  void Press();

  static void Reflect(Fields<Button>& f);
};

}  // namespace engine::ui
