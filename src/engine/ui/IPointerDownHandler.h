#pragma once
// A pointer went down on the element. See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
