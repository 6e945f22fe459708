#pragma once
// The ground contact of a wheel collider at the last sub-step of the last fixed step.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

class Collider;

struct WheelHit {
  Vector3 point{0.f};        ///< where the tyre touches the ground, world
  Vector3 normal{0.f};       ///< ground normal
  Vector3 forwardDir{0.f};   ///< tyre forward along the ground (steer included)
  Vector3 sidewaysDir{0.f};  ///< tyre right along the ground
  float force = 0.f;         ///< suspension force, N
  float forwardSlip = 0.f;   ///< κ: ≈0 rolling, →+1 spinning, ≈−1 locked
  float sidewaysSlip = 0.f;  ///< α in radians, positive when the contact slides to the right
  Ref<Collider> collider;    ///< the collider touched
};

}  // namespace engine
