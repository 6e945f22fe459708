#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A capsule along one local axis; `height` is the full length, end caps included.
class CapsuleCollider final : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& c);
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  /// 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void setDirection(int axis);

  bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const override;
  static void Reflect(Fields<CapsuleCollider>& f);

 private:
  Vector3 center_{0.f};
  float radius_ = 0.5f;
  float height_ = 2.f;
  int direction_ = 1;
};

}  // namespace engine
