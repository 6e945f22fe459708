#pragma once
// The pointer events a component can take. A component implements the interfaces it wants; the
// event system sends each event to the first active, enabled handler of that kind on the element hit
// or its parents (enter and exit go to every object between the old and new hover and their common
// parent). Handlers run on the main thread inside the UI system's frame hook; a handler that throws
// is logged and the event is dropped.

namespace engine::ui {

struct PointerEventData;

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

/// A press and a release on the same handler (the pointer may move in between).
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
