#include "engine/physics/BoxCollider.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/detail/BulletTypes.h"

namespace engine {

void BoxCollider::setCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void BoxCollider::setSize(const Vector3& s) {
  size_ = glm::abs(s);
  ShapeChanged();
}

bool BoxCollider::BuildShape(detail::ShapeData& out, const Vector3& scale, bool) const {
  Vector3 half = glm::max(glm::abs(size_ * scale) * 0.5f, Vector3(1e-4f));
  out.shape = std::make_unique<btBoxShape>(detail::ToBt(half));
  out.offset = btTransform(btQuaternion::getIdentity(), detail::ToBt(center_ * scale));
  out.volume = 8.f * half.x * half.y * half.z;
  return true;
}

void BoxCollider::Reflect(Fields<BoxCollider>& f) {
  f.Inherit<Collider>()
      .Property<Vector3>("center", [](const BoxCollider& c) { return c.center(); }, [](BoxCollider& c, Vector3 v) { c.setCenter(v); })
      .Property<Vector3>("size", [](const BoxCollider& c) { return c.size(); }, [](BoxCollider& c, Vector3 v) { c.setSize(v); });
}

}  // namespace engine
