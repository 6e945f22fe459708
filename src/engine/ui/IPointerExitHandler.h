#pragma once
// A pointer left the element and its children. See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
