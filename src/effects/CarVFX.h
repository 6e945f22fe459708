#pragma once
// The particles of a car on top of VehicleVFX: exhaust puffs while the engine pulls, boost flames
// while boosting on the throttle, a flash at each back-fire, and engine smoke at three damage levels
// (light above half health, thick at half and below, black added at a quarter and below). Puffs and
// flames are one particle per system per frame, so they follow the frame rate.

#include <vector>

#include "effects/VehicleVFX.h"

namespace kit {

class CarController;

class CarVFX : public VehicleVFX {
 public:
  std::vector<engine::Ref<engine::ParticleSystem>> ExhaustParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BackFireParticles;
  std::vector<engine::Ref<engine::ParticleSystem>> BoostParticles;
  engine::Ref<engine::ParticleSystem> EngineHealth75Particles;  ///< shown while 0.5 < health ≤ 0.75
  engine::Ref<engine::ParticleSystem> EngineHealth50Particles;  ///< shown while health ≤ 0.5
  engine::Ref<engine::ParticleSystem> EngineHealth25Particles;  ///< shown while health ≤ 0.25

  CarController* Car() const { return car_.get(); }

  /// Listener of the engine part's OnChangeHealthAction (the change itself is not used).
  void OnChangeHealthEngine(float changeValue);
  /// Listener of the car's BackFireAction.
  void OnBackFire();

  void Awake() override;
  void Update() override;

  static void Reflect(engine::Fields<CarVFX>& f);

 private:
  engine::Ref<CarController> car_;
};

}  // namespace kit
