/*
 * Emits a car's exhaust, boost and back-fire particles and shows engine smoke by damage. Awake
 * finds the car through the base class, hides the smoke and adds the listeners. After that Update
 * polls the car for exhaust and boost, while smoke and back-fires react to events alone.
 */
#include "effects/CarVFX.h"

#include "damage/DamageableObject.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "vehicles/CarController.h"

namespace kit {

void CarVFX::Reflect(engine::Fields<CarVFX>& f) {
  f.Inherit<VehicleVFX>()("ExhaustParticles", &CarVFX::ExhaustParticles)("BackFireParticles", &CarVFX::BackFireParticles)(
      "BoostParticles", &CarVFX::BoostParticles)("EngineHealth75Particles", &CarVFX::EngineHealth75Particles)(
      "EngineHealth50Particles", &CarVFX::EngineHealth50Particles)("EngineHealth25Particles", &CarVFX::EngineHealth25Particles);
}

void CarVFX::Awake() {
  if (!AwakeVehicleVFX()) return;
  car_ = dynamic_cast<CarController*>(Vehicle());
  if (!car_) {
    engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", objectName());
    setEnabled(false);
    return;
  }
  // Smoke starts hidden and stays so until the engine part first reports a health change.
  for (const auto* smoke : {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles})
    if (engine::ParticleSystem* ps = smoke->get()) ps->gameObject().SetActive(false);
  // The engine part is optional; without it there is no smoke, but the other particles still work.
  if (DamageableObject* engine = car_->EngineDamageableObject.get())
    engine->OnChangeHealthAction.Add(*this, [this](float change) { OnChangeHealthEngine(change); });
  car_->BackFireAction.Add(*this, [this] { OnBackFire(); });
}

void CarVFX::Update() {
  VehicleVFX::Update();
  CarController* car = car_.get();
  if (!car) return;
  if (!ExhaustParticles.empty() && car->EngineLoad() >= 0.1f)
    for (const auto& ps : ExhaustParticles)
      if (ps) ps->Emit(1);
  // Boost alone is not enough: the throttle must also be pressed.
  if (car->InBoost() && car->CurrentAcceleration() > 0.f)
    for (const auto& ps : BoostParticles)
      if (ps) ps->Emit(1);
}

void CarVFX::OnChangeHealthEngine(float) {
  CarController* car = car_.get();
  DamageableObject* engine = car ? car->EngineDamageableObject.get() : nullptr;
  if (!engine) return;
  // HealthPercent is compared as a fraction. At 0.6 only the first smoke shows, at 0.5 only the
  // second, and at 0.2 the second and third together.
  float p = engine->HealthPercent;
  auto show = [](const engine::Ref<engine::ParticleSystem>& ps, bool on) {
    if (ps) ps->gameObject().SetActive(on);
  };
  show(EngineHealth75Particles, p > 0.5f && p <= 0.75f);
  show(EngineHealth50Particles, p <= 0.5f);
  show(EngineHealth25Particles, p <= 0.25f);
}

void CarVFX::OnBackFire() {
  for (const auto& ps : BackFireParticles)
    if (ps) ps->Emit(1);
}

}  // namespace kit
