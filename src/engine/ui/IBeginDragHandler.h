#pragma once
// A pointer that went down on the element (or a child) has moved past the event system's drag threshold: a drag begins. The press no longer counts as a click. See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
