#pragma once
// A ribbon left behind a moving object: points are dropped in world space as the object moves (at
// least minVertexDistance apart) and each lives `time` seconds of game time, so the ribbon stays on
// the road where it was laid even after the object moves on or is re-parented. The head of the ribbon
// follows the object. Width and colour blend from start (newest) to end (oldest) along the age.
// alignment View turns the ribbon toward the camera; Local lays it across the object's z axis
// (skid marks: a trail object whose z points up lies flat on the road).

#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

enum class LineAlignment { View, Local };

class TrailRenderer : public Renderer {
 public:
  struct Point {
    Vector3 position{0.f};
    float time = 0.f;  ///< game time it was dropped
  };

  float time = 5.f;               ///< seconds a point lives
  float startWidth = 1.f;         ///< metres at the newest point
  float endWidth = 0.f;           ///< metres at the oldest
  Color startColor = Color::white();
  Color endColor{1.f, 1.f, 1.f, 0.f};
  float minVertexDistance = 0.1f; ///< metres between dropped points
  bool emitting = true;           ///< false: no new points, the old ones fade as usual
  LineAlignment alignment = LineAlignment::View;

  /// Drops every point (the next LateUpdate starts a new ribbon at the object).
  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const { return points_.at(static_cast<size_t>(index)).position; }
  void AddPosition(const Vector3& p);
  const std::vector<Point>& points() const { return points_; }

  Bounds bounds() const override;
  bool ReceivesFrameCalls() const override { return true; }
  void LateUpdate() override;
  static void Reflect(Fields<TrailRenderer>& f);

 private:
  std::vector<Point> points_;
};

}  // namespace engine
