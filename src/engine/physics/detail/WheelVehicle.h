#pragma once
// Private: the wheel colliders of one body and the per-step solver that runs them (see
// docs/ARCHITECTURE.md, "Wheel collider"). Runs from the pre-tick of the Bullet step.

#include <cstdint>
#include <vector>

#include "engine/physics/detail/BulletTypes.h"

namespace engine::detail {

class WheelVehicle {
 public:
  WheelVehicle(WorldImpl& world, BodyState& body) : world_(world), body_(&body) {}

  BodyState* body() const { return body_; }
  void Detach() { body_ = nullptr; }
  std::vector<WheelCollider*> wheels;
  bool sprungDirty = true;
  int lastSubSteps = 0;

  /// One fixed step of all wheels (pre-tick: the body is at its pose at the start of the step).
  void Run(float dt);
  /// Sprung masses: one wheel carries the whole mass, two or three are solved exactly, four or more
  /// take the least-variance split whose sum is the mass and whose centroid is the centre of mass.
  void ComputeSprungMasses();

 private:
  struct Mount {
    btVector3 center;  // wheel centre at full extension, centre-of-mass frame
    btVector3 up;
    btVector3 right;
  };
  Mount MountOf(const WheelCollider& w) const;

  WorldImpl& world_;
  BodyState* body_;
  uint64_t seenMassVersion_ = 0;
  std::vector<float> prevBrake_;
};

}  // namespace engine::detail
