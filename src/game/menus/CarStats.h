#pragma once
// What the showroom tells of a car, worked out from its template's tuning (never typed in):
//
//   pull           at a speed, the gear that pulls hardest (within idle..cut-off rpm): torque × gear ×
//                  final drive / tyre radius, capped by the driven tyres' grip (their share of the
//                  weight × the forward friction peak × g)
//   resistance     1.5 % rolling resistance plus the body's linear drag (mass × drag × speed)
//   top speed      where the pull no longer beats the resistance, or the top gear's cut-off (km/h)
//   0-100 km/h     a straight-line run: (pull − resistance) / mass; each up-shift costs its shift time
//   grip           the tyres' sideways friction peak × stiffness (≈ the lateral g they hold)
//   steering lock  the largest steer angle (degrees)
//   mass           the body's mass (kg)
//
// and the four showroom bars, each 0..1: top speed over 100..340 km/h, acceleration over 0-100 times
// of 14..4 s, handling (grip over 0.8..1.6 for 70 %, steering lock over 20..40° for 30 %) and mass
// over 800..2600 kg. It is an estimate for comparing cars, not a measurement: weight transfer, wheel
// spin and the gearbox's own shift points are left out.

#include <string>

namespace engine {
class GameObject;
}

namespace game {

struct CarStats {
  std::string name;
  float topSpeedKmh = 0.f;
  float zeroTo100 = 0.f;  ///< seconds; 0 when the car cannot reach 100 km/h
  float grip = 0.f;
  float steerLock = 0.f;
  float massKg = 0.f;

  float topSpeedBar = 0.f;
  float accelerationBar = 0.f;
  float handlingBar = 0.f;
  float massBar = 0.f;

  /// From a car template's root (its CarController, Rigidbody and Wheels). A root without a car gives
  /// empty stats.
  static CarStats Of(const engine::GameObject& car);
};

}  // namespace game
