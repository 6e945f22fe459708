#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A sphere; under a non-uniform scale its radius follows the largest axis scale.
class SphereCollider final : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& c);
  float radius() const { return radius_; }
  void setRadius(float r);

  bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const override;
  static void Reflect(Fields<SphereCollider>& f);

 private:
  Vector3 center_{0.f};
  float radius_ = 0.5f;
};

}  // namespace engine
