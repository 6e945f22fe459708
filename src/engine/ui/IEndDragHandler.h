#pragma once
// The dragging pointer was released (or went away). See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
