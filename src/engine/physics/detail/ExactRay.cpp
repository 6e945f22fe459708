#include "engine/physics/detail/ExactRay.h"

#include "engine/physics/detail/BulletTypes.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cmath>

namespace engine::detail {

namespace {

/// Slab test of the segment a → a + d, both in the box's frame, against the box of half extents `half`
/// centred on that frame's origin. The entry fraction and the axis (−1: started inside) and side of the
/// face it enters through.
bool SlabLocal(const btVector3& a, const btVector3& d, const btVector3& half, btScalar& fraction, int& axis, btScalar& sign) {
  btScalar tMin = 0.f, tMax = 1.f;
  axis = -1;
  sign = 0.f;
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
  return true;
}

/// The same for a box placed at `xf` in world space; the normal in world space.
bool SlabCast(const btTransform& xf, const btVector3& half, const btVector3& from, const btVector3& to, btScalar& fraction,
              btVector3& worldNormal) {
  const btTransform inv = xf.inverse();
  const btVector3 a = inv * from, d = inv * to - a;
  int axis;
  btScalar sign;
  if (!SlabLocal(a, d, half, fraction, axis, sign)) return false;
  if (axis < 0) {
    worldNormal = -(to - from).normalized();  // started inside
  } else {
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    worldNormal = xf.getBasis() * n;
  }
  return true;
}

void Report(btCollisionWorld::RayResultCallback& callback, const btCollisionObject* object, btScalar fraction,
            const btVector3& worldNormal, int childIndex) {
  btCollisionWorld::LocalShapeInfo info;
  info.m_shapePart = -1;
  info.m_triangleIndex = childIndex;
  btCollisionWorld::LocalRayResult result(object, childIndex >= 0 ? &info : nullptr, worldNormal, fraction);
  callback.addSingleResult(result, true);
}

/// Whether every child of a compound is a box, remembered in the compound's second user index together
/// with the child revision it was found for (a compound's children change rarely; rays ask every step).
bool CompoundOfBoxes(const btCompoundShape& compound) {
  const int revision = compound.getUpdateRevision();
  const int cached = compound.getUserIndex2();
  if (cached >= 0 && (cached >> 1) == (revision & 0x3fffffff)) return (cached & 1) != 0;
  bool boxes = compound.getNumChildShapes() > 0;
  for (int i = 0; i < compound.getNumChildShapes() && boxes; ++i)
    boxes = compound.getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE;
  const_cast<btCompoundShape&>(compound).setUserIndex2(((revision & 0x3fffffff) << 1) | (boxes ? 1 : 0));
  return boxes;
}

/// Compounds of more boxes than this are searched through their bounding-volume tree; below it a plain
/// loop over the children is cheaper than the walk.
constexpr int kTreeFrom = 8;

/// Depth-first walk of a compound's tree with the ray in the compound's frame, testing the boxes of the
/// leaves the ray's box enters. False when the tree is deeper than the fixed stack (the caller then
/// loops over every child).
bool CastThroughTree(btCollisionWorld::RayResultCallback& callback, const btCollisionObject* object,
                     const btCompoundShape& compound, const btVector3& from, const btVector3& to) {
  const btDbvt* tree = compound.getDynamicAabbTree();
  if (!tree || !tree->m_root) return false;
  const btTransform& xf = object->getWorldTransform();
  const btTransform inv = xf.inverse();
  const btVector3 a = inv * from, d = inv.getBasis() * (to - from);
  btVector3 lo = a, hi = a;
  lo.setMin(a + d);
  hi.setMax(a + d);
  constexpr int kStack = 128;
  const btDbvtNode* stack[kStack];
  int depth = 0;
  stack[depth++] = tree->m_root;
  while (depth > 0) {
    const btDbvtNode* node = stack[--depth];
    const btVector3& mn = node->volume.Mins();
    const btVector3& mx = node->volume.Maxs();
    if (mn.x() > hi.x() || mn.y() > hi.y() || mn.z() > hi.z() || mx.x() < lo.x() || mx.y() < lo.y() || mx.z() < lo.z()) continue;
    // The segment against the node's box itself (cheap, and most boxes the segment's box overlaps it misses).
    const btVector3 c = (mn + mx) * 0.5f;
    btScalar f;
    int axis;
    btScalar sign;
    if (!SlabLocal(a - c, d, (mx - mn) * 0.5f, f, axis, sign) || f > callback.m_closestHitFraction) continue;
    if (node->isinternal()) {
      if (depth + 2 > kStack) return false;
      stack[depth++] = node->childs[0];
      stack[depth++] = node->childs[1];
      continue;
    }
    const int i = node->dataAsInt;
    const auto* box = static_cast<const btBoxShape*>(compound.getChildShape(i));
    btVector3 n;
    if (SlabCast(xf * compound.getChildTransform(i), box->getHalfExtentsWithMargin(), from, to, f, n) &&
        f <= callback.m_closestHitFraction)
      Report(callback, object, f, n, i);
  }
  return true;
}

}  // namespace

bool IsMadeOfBoxes(const btCollisionObject* object) {
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape) return false;
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) return true;
  if (!shape->isCompound()) return false;
  if (shape->getUserIndex() == kTiledBoxShape) return true;
  return CompoundOfBoxes(*static_cast<const btCompoundShape*>(shape));
}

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
  if (compound->getUserIndex() == kTiledBoxShape) {
    // A tiled box is one collider whose tiles fill its box exactly: a ray enters the first tile it meets
    // where it enters the whole box, through an outer face, so one slab test on the whole box answers
    // for every tile (the tiles exist for Bullet's contact tests, not for rays). The tiles lie
    // symmetrically round the compound's origin (see BoxCollider), the first at the low corner.
    const btVector3 tile = static_cast<const btBoxShape*>(compound->getChildShape(0))->getHalfExtentsWithMargin();
    const btVector3 first = compound->getChildTransform(0).getOrigin();
    const btVector3 half(tile.x() - first.x(), tile.y(), tile.z() - first.z());
    if (SlabCast(xf, half, from, to, f, n) && f <= callback.m_closestHitFraction) Report(callback, object, f, n, -1);
    return;
  }
  if (compound->getNumChildShapes() >= kTreeFrom && CastThroughTree(callback, object, *compound, from, to)) return;
  for (int i = 0; i < compound->getNumChildShapes(); ++i) {
    const auto* box = static_cast<const btBoxShape*>(compound->getChildShape(i));
    if (SlabCast(xf * compound->getChildTransform(i), box->getHalfExtentsWithMargin(), from, to, f, n) &&
        f <= callback.m_closestHitFraction)
      Report(callback, object, f, n, i);
  }
}

}  // namespace engine::detail
