#pragma once
// Debug lines drawn by every camera on top of the scene (after opaque objects, depth-tested). A line
// with duration 0 shows for one rendered frame; longer ones for that many seconds of game time.
// Without a renderer the queue is bounded (the oldest lines are dropped past 8192).

#include <vector>

#include "engine/math/Math.h"

namespace engine {

class DebugDraw {
 public:
  struct Line {
    Vector3 start, end;
    Color color;
    double until;  ///< game time after which it is dropped
    bool drawnOnce;
  };
  static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color::white(), float duration = 0.f);
  static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color = Color::white(), float duration = 0.f);
  /// Lines to draw this frame.
  static const std::vector<Line>& lines();
  /// Drops expired lines (the renderer calls it at the end of each frame).
  static void EndFrame();
  static void Clear();
};

}  // namespace engine
