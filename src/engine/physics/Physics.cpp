/*
 * Static front end that forwards settings and queries to the physics world of the current Runtime.
 * Getters and queries look the world up without creating it, and fall back to a default value,
 * false or an empty list when there is none. The two setters go through PhysicsWorld::Get instead,
 * which creates the world so that the value has somewhere to be kept. Queries first pack their
 * layer mask and trigger choice into one filter.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace {
detail::WorldImpl* World() {
  PhysicsWorld* w = PhysicsWorld::TryGet();
  return w ? &w->impl() : nullptr;
}

detail::QueryFilter Filter(LayerMask mask, QueryTriggerInteraction triggers) {
  detail::QueryFilter f;
  // The cast keeps the bit pattern: AllLayers (-1) becomes 0xFFFFFFFF, and DefaultRaycastLayers
  // becomes 0xFFFFFFFB, with only bit 2 clear.
  f.mask = static_cast<uint32_t>(mask.value);
  // UseGlobal is resolved here, when the query is made, so changing the global setting affects
  // later queries only.
  f.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                  (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers());
  return f;
}
}  // namespace

Vector3 Physics::gravity() {
  detail::WorldImpl* w = World();
  return w ? w->gravity : Vector3(0.f, -9.81f, 0.f);
}

void Physics::setGravity(const Vector3& g) { PhysicsWorld::Get().impl().SetGravity(g); }

bool Physics::queriesHitTriggers() {
  detail::WorldImpl* w = World();
  return w ? w->queriesHitTriggers : true;
}

void Physics::setQueriesHitTriggers(bool value) { PhysicsWorld::Get().impl().queriesHitTriggers = value; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
  detail::WorldImpl* w = World();  // no world yet: nothing to hit
  // The && stops before the cast when there is no world, which leaves `hit` as the caller passed
  // it; read it only after a true result.
  return w && w->Raycast(origin, direction, maxDistance, Filter(layerMask, triggers), &hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
  detail::WorldImpl* w = World();
  return w && w->Raycast(origin, direction, maxDistance, Filter(layerMask, triggers), nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layerMask, QueryTriggerInteraction triggers) {
  detail::WorldImpl* w = World();
  return w ? w->RaycastAll(origin, direction, maxDistance, Filter(layerMask, triggers)) : std::vector<RaycastHit>{};
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance, LayerMask layerMask, QueryTriggerInteraction triggers) {
  detail::WorldImpl* w = World();
  return w && w->SphereCast(origin, radius, direction, maxDistance, Filter(layerMask, triggers), &hit);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
  detail::WorldImpl* w = World();
  return w ? w->OverlapSphere(position, radius, Filter(layerMask, triggers)) : std::vector<Collider*>{};
}

void Physics::SyncTransforms() {
  if (detail::WorldImpl* w = World()) w->SyncTransforms();
}

}  // namespace engine
