#pragma once
// What a pointer handler is told: which pointer (the mouse is kMouse, fingers their touch ids), where
// it is and where it went down, and what it pressed and hovers.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/RaycastResult.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct PointerEventData {
  static constexpr int kMouse = -1;  ///< the mouse's pointer id (its left button)

  int pointerId = kMouse;
  bool isTouch = false;
  Vector2 position{0.f};       ///< screen pixels, origin bottom-left
  Vector2 delta{0.f};          ///< since the last frame
  Vector2 pressPosition{0.f};  ///< where it went down
  RaycastResult pointerCurrentRaycast;  ///< topmost element under it this frame
  RaycastResult pointerPressRaycast;    ///< topmost element under it when it went down
  Ref<GameObject> pointerEnter;     ///< the element it hovers (the raycast hit)
  Ref<GameObject> pointerPress;     ///< the object whose handler took the press
  Ref<GameObject> rawPointerPress;  ///< the element hit when it went down
  Ref<GameObject> pointerDrag;      ///< the object whose drag handler the press would drag
  bool dragging = false;            ///< moved past the drag threshold since it went down
  Vector2 scrollDelta{0.f};         ///< wheel notches this frame (y away from the user)
  bool pressed = false;             ///< down now
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0.f;  ///< unscaled time of the last click
  bool used = false;      ///< a handler may set this to say it dealt with the event
};

}  // namespace engine::ui
