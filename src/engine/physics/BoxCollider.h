#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  /// Local offset and full size of the box (both scaled by the object's scale).
  const Vector3& center() const { return center_; }
  void setCenter(const Vector3& c);
  const Vector3& size() const { return size_; }
  void setSize(const Vector3& s);

  bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const override;
  static void Reflect(Fields<BoxCollider>& f);

 private:
  Vector3 center_{0.f};
  Vector3 size_{1.f};
};

}  // namespace engine
