#pragma once
// Bullet casts rays against convex shapes iteratively; on boxes tens of metres long or more (roads,
// floors) the hit is off by centimetres, which makes a car sink into a long road. Boxes are common
// enough to deserve the exact answer: this recomputes a box hit analytically (slab method in the box's
// frame). Other shapes keep Bullet's result.

#include <btBulletCollisionCommon.h>

namespace engine::detail {

/// If the hit shape is a box (directly or as the `childIndex`-th child of a compound), replaces
/// `fraction` and `worldNormal` with the exact entry point of the segment from → to. Returns false when
/// the exact test finds that the segment misses the box (the hit should then be ignored).
bool RefineBoxHit(const btCollisionObject* object, int childIndex, const btVector3& from, const btVector3& to,
                  btScalar& fraction, btVector3& worldNormal);

}  // namespace engine::detail
