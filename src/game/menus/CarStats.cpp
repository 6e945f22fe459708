#include "game/menus/CarStats.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace game {

namespace {

constexpr float kG = 9.81f;
constexpr float kRollingResistance = 0.015f;  // share of the weight
constexpr float kHundred = 100.f / 3.6f;      // m/s

float Share(float v, float lo, float hi) { return engine::Mathf::Clamp01((v - lo) / (hi - lo)); }

struct Drive {
  float radius = 0.3f;      ///< m, of the driven tyres
  float driveShare = 0.5f;  ///< driven wheels / wheels
  float forwardGrip = 1.f;
  float mass = 0.f;         ///< kg
  float drag = 0.f;         ///< the body's linear drag, 1/s: a force of mass × drag × speed
};

/// The pull of the gear that pulls hardest at speed v (m/s) from gear `from` up, capped by the grip
/// of the driven tyres (N); the gear in `gear`, −1 when every gear is past the cut-off.
float BestPull(const kit::CarController& car, const Drive& d, float v, int from, int& gear) {
  const kit::EngineConfig& e = car.Engine;
  const kit::GearboxConfig& g = car.Gearbox;
  float best = 0.f;
  gear = -1;
  for (int k = from; k < static_cast<int>(g.GearsRatio.size()); ++k) {
    float ratio = g.GearsRatio[static_cast<size_t>(k)] * g.MainRatio;
    float rpm = std::max(e.MinRPM, v / (2.f * engine::Mathf::PI * d.radius) * 60.f * ratio);
    if (rpm > e.CutOffRPM) continue;
    float torque = e.MaxMotorTorque * std::max(0.f, e.MotorTorqueFromRpmCurve.Evaluate(rpm / 1000.f));
    float force = torque * ratio / d.radius;
    if (force > best) {
      best = force;
      gear = k;
    }
  }
  return std::min(best, d.driveShare * d.mass * kG * d.forwardGrip);
}

/// What holds the car back at speed v (N): rolling resistance and the body's drag.
float Resistance(const Drive& d, float v) { return d.mass * (kRollingResistance * kG + d.drag * v); }

bool CanDrive(const kit::CarController& car, const Drive& d) {
  return !car.Gearbox.GearsRatio.empty() && car.Gearbox.MainRatio > 0.f && d.mass > 0.f && d.radius > 0.f;
}

/// Seconds from 0 to 100 km/h (0 when 100 is never reached).
float ZeroToHundred(const kit::CarController& car, const Drive& d) {
  if (!CanDrive(car, d)) return 0.f;
  constexpr float dt = 0.005f;
  float v = 0.f, t = 0.f;
  int gear = 0;
  for (int i = 0; i < 200000 && v < kHundred; ++i) {
    // Never below the gear already in (no down-shifts on the way up).
    int bestGear = -1;
    float pull = BestPull(car, d, v, gear, bestGear);
    if (bestGear < 0) return 0.f;  // past the cut-off in every gear
    if (bestGear > gear) {
      t += car.Gearbox.ChangeUpGearTime * static_cast<float>(bestGear - gear);
      gear = bestGear;
    }
    float a = (pull - Resistance(d, v)) / d.mass;
    if (a <= 0.f) return 0.f;
    v += a * dt;
    t += dt;
  }
  return v >= kHundred ? t : 0.f;
}

/// The speed (m/s) where the best pull no longer beats the resistance, or the top gear's cut-off.
float TopSpeed(const kit::CarController& car, const Drive& d) {
  if (!CanDrive(car, d)) return 0.f;
  constexpr float step = 0.05f;
  float v = 0.f;
  int gear = -1;
  for (int i = 0; i < 40000; ++i, v += step)
    if (BestPull(car, d, v, 0, gear) <= Resistance(d, v) || gear < 0) break;
  return v;
}

}  // namespace

CarStats CarStats::Of(const engine::GameObject& root) {
  CarStats s;
  const auto* car = root.GetComponent<kit::CarController>();
  if (!car) return s;
  s.name = car->VehicleName.empty() ? root.name() : car->VehicleName;
  if (const auto* rb = root.GetComponent<engine::Rigidbody>()) s.massKg = rb->mass();
  s.steerLock = car->Steer.MaxSteerAngle;

  Drive d;
  d.mass = s.massKg;
  if (const auto* rb = root.GetComponent<engine::Rigidbody>()) d.drag = rb->drag();
  float radiusSum = 0.f, sideGrip = 0.f, forwardGrip = 0.f;
  int wheels = 0, driven = 0;
  for (const kit::Wheel* w : root.GetComponentsInChildren<kit::Wheel>(true)) {
    const auto* wc = w->GetComponent<engine::WheelCollider>();
    if (!wc) continue;
    ++wheels;
    sideGrip += wc->sidewaysFriction.extremumValue * wc->sidewaysFriction.stiffness;
    forwardGrip += wc->forwardFriction.extremumValue * wc->forwardFriction.stiffness;
    if (w->DriveWheel) {
      ++driven;
      radiusSum += wc->radius;
    }
  }
  if (wheels > 0) {
    s.grip = sideGrip / static_cast<float>(wheels);
    d.forwardGrip = forwardGrip / static_cast<float>(wheels);
    d.driveShare = static_cast<float>(driven) / static_cast<float>(wheels);
  }
  if (driven > 0) d.radius = radiusSum / static_cast<float>(driven);

  s.topSpeedKmh = TopSpeed(*car, d) * 3.6f;
  s.zeroTo100 = ZeroToHundred(*car, d);

  s.topSpeedBar = Share(s.topSpeedKmh, 100.f, 340.f);
  s.accelerationBar = s.zeroTo100 > 0.f ? Share(14.f - s.zeroTo100, 0.f, 10.f) : 0.f;
  s.handlingBar = 0.7f * Share(s.grip, 0.8f, 1.6f) + 0.3f * Share(s.steerLock, 20.f, 40.f);
  s.massBar = Share(s.massKg, 800.f, 2600.f);
  return s;
}

}  // namespace game
