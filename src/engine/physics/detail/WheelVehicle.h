#pragma once
// Private: the wheel colliders of one body and the per-step solver that runs them (see
// docs/ARCHITECTURE.md, "Wheel collider"). Runs from the pre-tick of the Bullet step.
//
// One fixed step, a function per phase: Wake (a sleeping chassis stays asleep), Probe (mounts and one
// ray per wheel), Prepare (sub-step count and what stays fixed over the step), then per sub-step
// LoadWheels (compression, load, axes, slips, constraints to solve), ApplyTyreForces, SolveConstraints
// and SpinWheels, and Finish (the body gets the new velocity, grounds their loads). Scratch arrays are
// members sized once per wheel count: a step allocates nothing.
//
// LoadWheels and ApplyTyreForces run four wheels at once (lanes::F4, one wheel per lane), with the
// scalar formulas lane by lane, so the results are the scalar ones to the bit; the sums over the wheels
// (the body's force and torque) stay in wheel order. The velocity constraints, which few wheels need
// and only at low speed, and the wheel spin stay scalar.

#include <cstdint>
#include <vector>

#include "engine/physics/detail/BulletTypes.h"
#include "engine/physics/detail/Lanes.h"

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
  struct Ground {
    bool hit = false;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    Collider* collider = nullptr;
    btRigidBody* body = nullptr;  // the ground's body when it moves (dynamic or kinematic)
  };
  /// What stays fixed for one wheel over the sub-steps of a step (its configuration and inputs).
  struct WheelConst {
    float r = 1.f;        // radius, at least 1 mm
    float inertia = 1.f;  // ½·m·r², at least 1e-4
    float d = 0.f;        // suspension travel
    float D = 0.f;        // droop below rest
    float C = 0.f;        // compression room above rest
    float cosSteer = 1.f, sinSteer = 0.f;
    float brake = 0.f;    // brake torque, ≥ 0
    bool drive = false;   // the car intends to accelerate and this wheel has a motor torque
    bool braking = false;
  };
  /// A wheel's velocity constraints in the current sub-step (scalar: few wheels have any).
  struct Contact {
    bool on = false;  // has a constraint to solve
    btVector3 n, rP, rPb, fwd, side, vGround;
    bool stickyF = false, stickyL = false, bump = false;
    float targetF = 0.f, targetL = 0.f, targetN = 0.f;
    float capF = 0.f, capL = 0.f;
    float denomF = 1.f, denomL = 1.f, denomN = 1.f;
    float jF = 0.f, jL = 0.f, jN = 0.f;  // accumulated impulses
    bool spinFree = false;
    float inertia = 1.f, radius = 1.f, omega = 0.f;  // the wheel's spin as the constraints see it
    void Reset() {
      on = stickyF = stickyL = bump = spinFree = false;
      jF = jL = jN = 0.f;
    }
  };
  /// Up to four wheels side by side, one per lane: what stays fixed over the step, then this
  /// sub-step's contact of each. Lanes past `count` hold no wheel and never touch the ground.
  struct Lanes {
    int first = 0, count = 0;  // wheels [first, first + count)
    lanes::V3 center, up, right;  // mount, centre-of-mass frame
    lanes::F4 r, d, D, C, cosSteer, sinSteer, inertia;
    lanes::M4 drive, braking, hit, combined;
    lanes::V3 groundPoint, groundNormal;
    lanes::F4 sprungMass, spring, damper, forceApp, mass;
    lanes::F4 fwdXe, fwdYe, fwdXa, fwdYa, fwdStiffness, sideXe, sideYe, sideXa, sideYa, sideStiffness;
    // This sub-step.
    lanes::M4 on;
    lanes::F4 x, xraw, Fs, N, un, kappa, alpha, vLong, vLat, fLong, fLat;
    lanes::V3 c, u, n, rP, rPb, Pb, fwd, side, vGround, force, torque;
  };
  /// The chassis over the step: a local copy of its motion and what the sub-steps share.
  struct Motion {
    btTransform start, pose;
    btVector3 V, W, g, invIlocal;
    float h = 0.f, invMass = 0.f;
    bool kinematic = false, applyForces = false, intends = false;
    int steps = 1;
    // This sub-step's orientation, centre of mass and world inverse inertia.
    btMatrix3x3 R, invI;
    btVector3 com;
  };

  Mount MountOf(const WheelCollider& w) const;
  /// Phase 1: false when the chassis sleeps and stays asleep (wheel spins zeroed). `gravityQueued` says
  /// whether Bullet added this step's gravity before the pre-tick (not for a body woken here).
  bool Wake(bool& gravityQueued);
  /// Phase 2: mounts and the ground under each wheel.
  void Probe(float dt);
  /// Phases 3 and 4: intention to accelerate, sub-step count, the motion copy, per-wheel constants.
  void Prepare(float dt);
  /// The lanes' share of Prepare: mounts, ground, configuration.
  void PrepareLanes();
  void LoadWheels(int subStep);
  void ApplyTyreForces();
  void SolveConstraints();
  void SpinWheels(bool last);
  void ReportHit(size_t i, const Lanes& L, int l);
  void Finish(float dt, bool gravityQueued);

  btVector3 PointVelocity(const Contact& k) const { return m_.V + m_.W.cross(k.rPb) - k.vGround; }
  /// The constraints of wheel `i` (lane `l` of `L`) for SolveConstraints.
  void SetUpConstraints(size_t i, const Lanes& L, int l, bool stickyF, bool stickyL, bool bump);
  void ApplyImpulse(const btVector3& r, const btVector3& dir, float j) {
    m_.V += dir * (j * m_.invMass);
    m_.W += m_.invI * r.cross(dir * j);
  }

  WorldImpl& world_;
  BodyState* body_;
  uint64_t seenMassVersion_ = 0;
  std::vector<float> prevBrake_;
  std::vector<Mount> mounts_;
  std::vector<Ground> ground_;
  std::vector<WheelConst> const_;
  std::vector<Contact> contacts_;
  std::vector<Lanes> lanes_;
  std::vector<btVector3> groundImpulse_, groundPoint_;
  Motion m_;
};

}  // namespace engine::detail
