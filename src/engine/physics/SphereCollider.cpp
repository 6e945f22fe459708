/*
 * Turns a local centre and radius into a Bullet sphere with an offset. Both setters end in
 * ShapeChanged, and the reflected properties go through them, so loaded values are clamped and
 * announced too.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/physics/detail/BulletTypes.h"

namespace engine {

void SphereCollider::setCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void SphereCollider::setRadius(float r) {
  radius_ = std::max(0.f, r);
  ShapeChanged();
}

bool SphereCollider::BuildShape(detail::ShapeData& out, const Vector3& scale, bool) const {
  Vector3 s = glm::abs(scale);
  // Radius 0.5 under scale (1, 2, -3) gives 1.5; the floor keeps a zero radius or scale from
  // making an empty sphere.
  float r = std::max(radius_ * std::max({s.x, s.y, s.z}), 1e-4f);
  out.shape = std::make_unique<btSphereShape>(r);
  out.offset = btTransform(btQuaternion::getIdentity(), detail::ToBt(center_ * scale));
  out.volume = 4.f / 3.f * Mathf::PI * r * r * r;
  return true;
}

void SphereCollider::Reflect(Fields<SphereCollider>& f) {
  f.Inherit<Collider>()
      .Property<Vector3>("center", [](const SphereCollider& c) { return c.center(); },
                         [](SphereCollider& c, Vector3 v) { c.setCenter(v); })
      .Property<float>("radius", [](const SphereCollider& c) { return c.radius(); },
                       [](SphereCollider& c, float v) { c.setRadius(v); });
}

}  // namespace engine
