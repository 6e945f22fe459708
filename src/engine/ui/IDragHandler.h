#pragma once
// The dragging pointer moved this frame (delta in screen pixels in the event data). See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
