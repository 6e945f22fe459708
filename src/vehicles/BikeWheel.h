#pragma once
// The wheel of a two-wheeler: it spins its mesh itself instead of copying the collider's pose (the
// fork animation places the mesh), and a push out of place moves the mesh along with the wheel.

#include "vehicles/Wheel.h"

namespace kit {

class BikeWheel : public Wheel {
 public:
  float CurrentRotateAngle = 0.f;  ///< degrees

  void Update() override;
  void MoveObject(const engine::Vector3& damageVelocity) override;

  static void Reflect(engine::Fields<BikeWheel>& f);
};

}  // namespace kit
