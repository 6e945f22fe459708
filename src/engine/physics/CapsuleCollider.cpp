/*
 * Turns a radius, a full length and an axis into a Bullet capsule. The setters clamp or refuse bad
 * values, then report the change through ShapeChanged; BuildShape applies the object's scale
 * later. Reflect goes through the same setters, so reflected values meet the same checks.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/detail/BulletTypes.h"

namespace engine {

void CapsuleCollider::setCenter(const Vector3& c) {
  center_ = c;
  ShapeChanged();
}

void CapsuleCollider::setRadius(float r) {
  radius_ = std::max(0.f, r);
  ShapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  height_ = std::max(0.f, h);
  ShapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  // BuildShape indexes the scale vector with direction_, so nothing outside 0..2 may be stored.
  if (axis < 0 || axis > 2) {
    Log::Error("[{}] CapsuleCollider direction {} is not 0 (x), 1 (y) or 2 (z); kept {}", objectName(), axis, direction_);
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

bool CapsuleCollider::BuildShape(detail::ShapeData& out, const Vector3& scale, bool) const {
  Vector3 s = glm::abs(scale);
  int a = direction_;
  // A Bullet capsule is round, so the larger cross scale wins: direction 1 with scale (2, 1, 3)
  // gives across = 3.
  float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float r = std::max(radius_ * across, 1e-4f);
  // Keeps cylinder from going negative: radius 0.5 and height 0.4 at scale 1 give h = 1 and
  // cylinder = 0, a sphere.
  float h = std::max(height_ * s[a], 2.f * r);
  float cylinder = h - 2.f * r;
  switch (a) {
    case 0: out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder); break;
    case 2: out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder); break;
    default: out.shape = std::make_unique<btCapsuleShape>(r, cylinder); break;
  }
  // The centre takes the signed scale, so a mirrored object mirrors its offset too.
  out.offset = btTransform(btQuaternion::getIdentity(), detail::ToBt(center_ * scale));
  out.volume = Mathf::PI * r * r * cylinder + 4.f / 3.f * Mathf::PI * r * r * r;
  return true;
}

void CapsuleCollider::Reflect(Fields<CapsuleCollider>& f) {
  f.Inherit<Collider>()
      .Property<Vector3>("center", [](const CapsuleCollider& c) { return c.center(); },
                         [](CapsuleCollider& c, Vector3 v) { c.setCenter(v); })
      .Property<float>("radius", [](const CapsuleCollider& c) { return c.radius(); },
                       [](CapsuleCollider& c, float v) { c.setRadius(v); })
      .Property<float>("height", [](const CapsuleCollider& c) { return c.height(); },
                       [](CapsuleCollider& c, float v) { c.setHeight(v); })
      .Property<int>("direction", [](const CapsuleCollider& c) { return c.direction(); },
                     [](CapsuleCollider& c, int v) { c.setDirection(v); });
}

}  // namespace engine
