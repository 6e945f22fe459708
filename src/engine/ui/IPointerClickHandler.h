#pragma once
// A press and a release on the same handler (the pointer may move in between). See PointerHandlers.h for how the event system picks handlers.

namespace engine::ui {

struct PointerEventData;

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
