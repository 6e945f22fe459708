#pragma once
// One user-interface element under a screen point, as the event system's ray cast reports it.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Graphic;

struct RaycastResult {
  Ref<GameObject> gameObject;  ///< the element hit
  Ref<Graphic> graphic;
  int sortingOrder = 0;   ///< of its root canvas (world-space canvases count as below every screen-space one)
  int depth = 0;          ///< draw order within its canvas (higher is on top)
  float distance = 0.f;   ///< world-space canvases: metres from the camera; 0 on screen-space canvases
  Vector2 screenPosition{0.f};
  Vector3 worldPosition{0.f};

  bool isValid() const { return static_cast<bool>(gameObject); }
};

}  // namespace engine::ui
