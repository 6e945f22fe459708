#pragma once
// One finger on the screen as seen in this frame.

#include "engine/math/Math.h"

namespace engine {

enum class TouchPhase {
  Began,       ///< the finger touched down since the last frame
  Moved,       ///< it moved since the last frame
  Stationary,  ///< it is down and did not move
  Ended,       ///< it lifted since the last frame (reported once, then the touch is gone)
  Canceled,    ///< the system took it away (focus lost, app sent to the background); reported once
};

struct Touch {
  /// Small id, stable while the finger is down: the lowest id free when it touched down. Ids are
  /// reused once a touch has reported Ended or Canceled.
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position{0.f, 0.f};       ///< screen pixels, origin bottom-left
  Vector2 deltaPosition{0.f, 0.f};  ///< movement since the last frame, pixels (0 when it began)
};

}  // namespace engine
