/*
 * Connects a wheel component to the physics world and turns its simulated state into values for
 * callers. Enabling adds the wheel to the world, and disabling or destroying a registered one
 * removes it. Spin, compression and ground hit are only read or reset here, and GetWorldPose
 * combines them with the object's current transform.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WheelVehicle.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
  // TryGet can return null, so a wheel destroyed without a world skips the removal.
  if (registered_)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->impl().RemoveWheel(*this);
}

void WheelCollider::OnEnable() { PhysicsWorld::Get().impl().AddWheel(*this); }

void WheelCollider::OnDisable() {
  if (registered_) PhysicsWorld::Get().impl().RemoveWheel(*this);
  // Contact state is dropped so that a re-enabled wheel does not start from an old hit or
  // compression; the spin is kept.
  grounded_ = false;
  prevCompressionSet_ = false;
}

float WheelCollider::rpm() const { return omega_ * 60.f / (2.f * Mathf::PI); }

void WheelCollider::setSprungMass(float kg) {
  // A negative mass hands the value back to the computed one, and the dirty flag asks the vehicle
  // to work it out again.
  sprungMassSet_ = kg >= 0.f;
  if (sprungMassSet_) sprungMass_ = kg;
  if (vehicle_) vehicle_->sprungDirty = true;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  const Transform& t = transform();
  float d = std::max(suspensionDistance, 0.f);
  float target = std::clamp(suspensionSpring.targetPosition, 0.f, 1.f);
  // Distance from full extension to the rest position: target 0.5 of 0.3 m travel is 0.15 m.
  // Compression x counts from there, between -droop and d - droop.
  float droop = target * d;
  Vector3 up = t.up();
  float x = -droop;
  if (grounded_) {
    // Against the ground plane of the last step from the pose the body has now (the solver's own
    // compression belongs to its sub-step pose, which Bullet's integration does not follow exactly).
    float un = Vec3::Dot(up, hit_.normal);
    // Fallback for when the up axis runs nearly along the ground plane and the division below
    // would blow up.
    x = compression_;
    if (un > 1e-4f) {
      Vector3 s = t.TransformPoint(center) + up * (d + radius);
      float dist = Vec3::Dot(s - hit_.point, hit_.normal) / un;
      // With radius 0.5, travel 0.3 and droop 0.15, dist 1.3 gives -0.15 (fully extended) and dist
      // 1.15 gives 0 (at rest).
      x = std::clamp(2.f * radius + (d - droop) - dist, -droop, d - droop);
    }
  }
  position = t.TransformPoint(center) + up * (droop + x);
  // Steer is applied outside spin, so the axle turns with the steering and the wheel rolls about
  // it.
  rotation = t.rotation() * Quat::AngleAxis(steerAngle, Vec3::up) * Quat::AngleAxis(rotationAngle_, Vec3::right);
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  // Refresh must come before vehicle_ is read, so that the result reflects what it changes.
  if (registered_) PhysicsWorld::Get().impl().Refresh();
  return vehicle_ && vehicle_->body() ? vehicle_->body()->rb : nullptr;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
  substepThreshold_ = std::max(0.f, speedThreshold);
  substepsBelow_ = std::clamp(stepsBelow, 1, 1000);
  substepsAbove_ = std::clamp(stepsAbove, 1, 1000);
  substepsSet_ = true;
}

int WheelCollider::lastSubStepCount() const { return vehicle_ ? vehicle_->lastSubSteps : 0; }

void WheelCollider::HashState(StateHasher& h) const {
  h.Add(omega_);
  h.Add(compression_);
  h.Add(grounded_);
}

// Only configuration is listed; torques, steer angle, sub-steps and a sprung mass set by hand are
// not.
void WheelCollider::Reflect(Fields<WheelCollider>& f) {
  f("center", &WheelCollider::center)("radius", &WheelCollider::radius)("mass", &WheelCollider::mass)(
      "wheelDampingRate", &WheelCollider::wheelDampingRate)("suspensionDistance", &WheelCollider::suspensionDistance)(
      "forceAppPointDistance", &WheelCollider::forceAppPointDistance)("suspensionSpring", &WheelCollider::suspensionSpring)(
      "forwardFriction", &WheelCollider::forwardFriction)("sidewaysFriction", &WheelCollider::sidewaysFriction)(
      "combinedFriction", &WheelCollider::combinedFriction);
}

}  // namespace engine
