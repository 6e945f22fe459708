#pragma once
// World-wide physics settings and queries of the current Runtime's physics world.
//
// Queries see the poses of the last fixed step plus whatever user code has moved since (transforms
// are synced before a query). Layer masks select by the layer of each collider's own object.

#include <cstdint>
#include <vector>

#include "engine/assets/LayerMask.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsEnums.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

class Physics {
 public:
  Physics() = delete;

  static constexpr int IgnoreRaycastLayer = 2;
  /// Every layer but "Ignore Raycast".
  static constexpr int32_t DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
  static constexpr int32_t AllLayers = -1;

  /// m/s²; default (0, −9.81, 0).
  static Vector3 gravity();
  static void setGravity(const Vector3& g);
  /// Whether queries with QueryTriggerInteraction::UseGlobal see triggers (default true).
  static bool queriesHitTriggers();
  static void setQueriesHitTriggers(bool value);

  /// The closest hit along the ray within maxDistance. `direction` need not be unit length.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, LayerMask layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                      LayerMask layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = Mathf::Infinity,
                                            LayerMask layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The closest hit of a sphere of `radius` swept along the ray (a hit at distance 0 means the sphere
  /// starts overlapping something).
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                         float maxDistance = Mathf::Infinity, LayerMask layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Colliders overlapping a sphere.
  static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                              LayerMask layerMask = AllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  /// Pushes transforms that user code moved into the simulation now (done before every step and query).
  static void SyncTransforms();
};

}  // namespace engine
