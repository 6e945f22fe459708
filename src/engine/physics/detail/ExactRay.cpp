#include "engine/physics/detail/ExactRay.h"

#include <cmath>

namespace engine::detail {

bool RefineBoxHit(const btCollisionObject* object, int childIndex, const btVector3& from, const btVector3& to,
                  btScalar& fraction, btVector3& worldNormal) {
  const btCollisionShape* shape = object->getCollisionShape();
  btTransform xf = object->getWorldTransform();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return true;
    xf = xf * compound->getChildTransform(childIndex);
    shape = compound->getChildShape(childIndex);
  }
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
  const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  btTransform inv = xf.inverse();
  btVector3 a = inv * from, b = inv * to, d = b - a;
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
  if (axis < 0) return true;  // started inside: keep Bullet's answer
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  fraction = tMin;
  worldNormal = xf.getBasis() * n;
  return true;
}

}  // namespace engine::detail
