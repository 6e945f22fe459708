#include "engine/physics/detail/ExactRay.h"

#include "engine/physics/detail/BulletTypes.h"

#include <cmath>

namespace engine::detail {

namespace {

bool SlabCast(const btTransform& xf, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction,
              btVector3& worldNormal) {
  btTransform inv = xf.inverse();
  btVector3 a = inv * from, d = inv * to - a;
  btScalar tMin = 0.f, tMax = 1.f;
  int axis = -1;
  btScalar sign = 0.f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t1 = (-half[i] - a[i]) / d[i], t2 = (half[i] - a[i]) / d[i];
    btScalar s = -1.f;  // entering through the −face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1.f;
    }
    if (t1 > tMin) {
      tMin = t1;
      axis = i;
      sign = s;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return false;
  }
  fraction = tMin;
  if (axis < 0) {
    worldNormal = -(to - from).normalized();  // started inside
  } else {
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    worldNormal = xf.getBasis() * n;
  }
  return true;
}

}  // namespace

bool IsMadeOfBoxes(const btCollisionObject* object) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape) return false;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) return true;
  if (!shape->isCompound()) return false;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  if (compound->getNumChildShapes() == 0) return false;
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  return true;
}

namespace {
void Report(btCollisionWorld::RayResultCallback& callback, const btCollisionObject* object, btScalar fraction,
            const btVector3& worldNormal, int childIndex) {
  btCollisionWorld::LocalShapeInfo info;
  info.m_shapePart = -1;
  info.m_triangleIndex = childIndex;
  btCollisionWorld::LocalRayResult result(object, childIndex >= 0 ? &info : nullptr, worldNormal, fraction);
  callback.addSingleResult(result, true);
}
}  // namespace

void CastAgainstBoxes(btCollisionWorld::RayResultCallback& callback, const btCollisionObject* object,
                      const btVector3& from, const btVector3& to) {
  const btCollisionShape* shape = object->getCollisionShape();
  const btTransform& xf = object->getWorldTransform();
  btScalar f;
  btVector3 n;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    if (SlabCast(xf, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), from, to, f, n) &&
        f <= callback.m_closestHitFraction)
      Report(callback, object, f, n, -1);
    return;
  }
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  // A tiled box is one collider: its tiles are not reported as separate children.
  const bool tiled = compound->getUserIndex() == kTiledBoxShape;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const auto* box = static_cast<const btBoxShape*>(compound->getChildShape(i));
    if (SlabCast(xf * compound->getChildTransform(i), box->getHalfExtentsWithMargin(), from, to, f, n) &&
        f <= callback.m_closestHitFraction)
      Report(callback, object, f, n, tiled ? -1 : i);
  }
}

}  // namespace engine::detail
