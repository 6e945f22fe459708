#pragma once
// The particles and trails of any vehicle: ground particles at each wheel (dust while rolling, smoke
// while slipping, as each ground surface says), skid marks behind slipping wheels, and sparks or debris
// where the body hits something, chosen by what was hit and how hard. It sits at or below the
// vehicle, finds it as it wakes and only reads it and listens to its events.
//
// Skid marks are pooled. A trail is free (hidden, queued), active (under a slipping wheel, drawing)
// or fading (left on the road under ParentForEffects for its lifetime); new trails are made only when
// the free queue is empty and none is ever destroyed, so a long drift makes only as many trails as
// are visible at once. Ground particles are single emissions with per-particle values (one per wheel
// per frame), so they follow the frame rate.

#include <deque>
#include <utility>
#include <vector>

#include "effects/CollissionParticles.h"
#include "effects/EffectsRandom.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Component.h"

namespace engine {
struct Collision;
class Transform;
}  // namespace engine

namespace kit {

class VehicleController;
class Wheel;

class VehicleVFX : public engine::Component {
 public:
  // ---- authored ----
  float MinTimeBetweenCollisions = 0.1f;  ///< game seconds between two collision bursts
  engine::Ref<engine::ParticleSystem> DefaultCollisionParticles;  ///< when no rule matches
  std::vector<CollissionParticles> CollisionParticlesList;         ///< searched in order
  engine::Ref<engine::TrailRenderer> TrailRef;  ///< template skid mark; hidden as it wakes

  static constexpr float OffsetHitHeightForTrail = 0.05f;  ///< metres of a mark above the tyre's lowest point

  // ---- run time ----
  /// The trail each wheel draws now (empty Ref: none), in the vehicle's wheel order.
  std::vector<std::pair<engine::Ref<Wheel>, engine::Ref<engine::TrailRenderer>>> ActiveTrails;
  std::deque<engine::Ref<engine::TrailRenderer>> FreeTrails;  ///< finished trails ready for reuse
  engine::Ref<engine::Transform> ParentForEffects;  ///< holder of this vehicle's trails, at the scene root
  float LastCollisionTime = 0.f;                     ///< game seconds of the last collision burst

  VehicleController* Vehicle() const { return vehicle_.get(); }

  void UpdateTrail(Wheel* wheel, bool hasSlip);
  /// A free trail, or a new copy of TrailRef, at `startPos`, shown and cleared.
  engine::TrailRenderer* GetTrail(const engine::Vector3& startPos);
  void SetTrailAsFree(engine::TrailRenderer* trail);
  /// Listener of the vehicle's ResetVehicleAction: every active trail starts fading.
  void ResetAllTrails();
  /// Leaves the trail on the road for its lifetime, then clears, hides and queues it.
  engine::Routine WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail);

  /// Listener of CollisionAction.
  void PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision);
  /// Listener of CollisionStayAction: bursts only while moving at 1 m/s or more.
  void CollisionStay(VehicleController* vehicle, const engine::Collision& collision);
  engine::ParticleSystem* GetParticlesForCollision(int layer, float collisionMagnitude) const;

  /// The trail of `wheel` (null when it draws none).
  engine::TrailRenderer* TrailOf(const Wheel* wheel) const;

  void Awake() override;
  void Update() override;

  static void Reflect(engine::Fields<VehicleVFX>& f);

 protected:
  /// The wake of any vehicle's effects; false (component disabled) without a vehicle above.
  bool AwakeVehicleVFX();
  void EmitGroundParticles(Wheel& wheel, bool hasSlip, float r);

  engine::Ref<VehicleController> vehicle_;
  EffectsRandom random_;
};

}  // namespace kit
