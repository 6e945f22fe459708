#pragma once
// The pointer that went down on the element came up (anywhere). See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
