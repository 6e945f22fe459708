#pragma once
// A pointer came over the element (or one of its children). See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
