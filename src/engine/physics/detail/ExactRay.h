#pragma once
// Bullet casts rays against convex shapes iteratively (GJK). On boxes tens of metres long or more
// (roads, floors) that is off by centimetres, and on very long boxes it misses outright, so a car sinks
// into a long road or falls through it. Boxes are common enough to deserve the exact answer: ray
// callbacks hand objects made only of boxes to CastAgainstBoxes (slab method in each box's frame) and
// skip Bullet's cast for them; every other shape keeps Bullet's.

#include <btBulletCollisionCommon.h>

namespace engine::detail {

/// True when the object's shape is a box, or a compound whose children are all boxes.
bool IsMadeOfBoxes(const btCollisionObject* object);

/// Casts the segment from → to against each box of such an object and reports every box it enters to
/// the callback, as Bullet would (world-space normal, compound child index as the triangle index); the
/// callback filters and keeps the closest as usual. A segment that starts inside a box hits it at
/// fraction 0 with the normal against the ray.
void CastAgainstBoxes(btCollisionWorld::RayResultCallback& callback, const btCollisionObject* object,
                      const btVector3& from, const btVector3& to);

}  // namespace engine::detail
