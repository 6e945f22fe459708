/*
 * Turns the car's engine speed, turbo pressure, boost and back-fires into sound. Start finds the
 * car through the base class, silences loops the car has no use for and subscribes to back-fires.
 * Update then polls the car each frame, while back-fire bangs arrive by event. Blow-offs and bangs
 * share one source as one-shots.
 */
#include "effects/CarSFX.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "vehicles/CarController.h"

namespace kit {

using engine::Mathf::Lerp;

void CarSFX::Reflect(engine::Fields<CarSFX>& f) {
  f.Inherit<VehicleSFX>()("EngineSource", &CarSFX::EngineSource)("MinEnginePitch", &CarSFX::MinEnginePitch)(
      "MaxEnginePitch", &CarSFX::MaxEnginePitch)("TurboSource", &CarSFX::TurboSource)(
      "TurboBlowOffClip", &CarSFX::TurboBlowOffClip)("MaxBlowOffVolume", &CarSFX::MaxBlowOffVolume)(
      "MinTimeBetweenBlowOffSounds", &CarSFX::MinTimeBetweenBlowOffSounds)("MaxTurboVolume", &CarSFX::MaxTurboVolume)(
      "MinTurboPith", &CarSFX::MinTurboPith)("MaxTurboPith", &CarSFX::MaxTurboPith)("BoostSource", &CarSFX::BoostSource)(
      "BackFireClips", &CarSFX::BackFireClips)("OtherEffectsSource", &CarSFX::OtherEffectsSource);
}

void CarSFX::Start() {
  if (!StartVehicleSFX()) return;
  car_ = dynamic_cast<CarController*>(Vehicle());
  if (!car_) {
    engine::Log::Error("[{0}] CarSFX without CarController in parent", objectName());
    setEnabled(false);
    return;
  }
  // The update methods return early for a feature the car lacks, so a loop that is already playing
  // has to be stopped here.
  if (!car_->Engine.EnableBoost)
    if (engine::AudioSource* s = BoostSource.get()) s->Stop();
  if (!car_->Engine.EnableTurbo)
    if (engine::AudioSource* s = TurboSource.get()) s->Stop();
  UpdateTurbo();
  UpdateBoost();
  car_->BackFireAction.Add(*this, [this] { OnBackFire(); });
}

void CarSFX::Update() {
  VehicleSFX::Update();
  CarController* car = car_.get();
  if (!car) return;
  UpdateTurbo();
  UpdateBoost();
  if (engine::AudioSource* engineSource = EngineSource.get()) {
    float range = car->MaxRPM() - car->MinRPM();
    // Equal RPM limits would divide by zero, so they give the minimum pitch. With limits of 1000
    // and 7000, 4000 rpm gives t = 0.5 and, at the default pitches, 1.0.
    float t = range != 0.f ? (car->EngineRPM() - car->MinRPM()) / range : 0.f;
    engineSource->pitch = Lerp(MinEnginePitch, MaxEnginePitch, t);
  }
}

void CarSFX::UpdateTurbo() {
  CarController* car = car_.get();
  engine::AudioSource* turbo = TurboSource.get();
  if (!car || !car->Engine.EnableTurbo || !turbo) return;
  float pressure = car->CurrentTurbo();
  turbo->volume = Lerp(0.f, MaxTurboVolume, pressure);
  turbo->pitch = Lerp(MinTurboPith, MaxTurboPith, pressure);
  // A blow-off needs built-up pressure and a released throttle or a gear change. At pressure 0.8
  // the default volume is 0.8 * 0.5 = 0.4.
  if (pressure > 0.2f && (car->CurrentAcceleration() < 0.2f || car->InChangeGear())) {
    float now = engine::Time::realtimeSinceStartup();
    if (now - LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
      if (engine::AudioSource* other = OtherEffectsSource.get(); other && TurboBlowOffClip && other->isActiveAndEnabled())
        other->PlayOneShot(TurboBlowOffClip, pressure * MaxBlowOffVolume);
      // The wait restarts even if no clip could be played.
      LastBlowOffTime = now;
    }
  }
}

void CarSFX::UpdateBoost() {
  CarController* car = car_.get();
  engine::AudioSource* boost = BoostSource.get();
  if (!car || !car->Engine.EnableBoost || !boost) return;
  // Comparing with the source's own state means Play and Stop are called only on a change.
  bool playing = boost->isPlaying();
  if (car->InBoost() && !playing && boost->isActiveAndEnabled()) boost->Play();
  else if (!car->InBoost() && playing) boost->Stop();
}

void CarSFX::OnBackFire() {
  // Index returns 0 for an empty list, which would read past its end.
  if (BackFireClips.empty()) return;
  const auto& clip = BackFireClips[static_cast<size_t>(random_.Index(static_cast<int>(BackFireClips.size())))];
  engine::AudioSource* other = OtherEffectsSource.get();
  if (other && clip && other->isActiveAndEnabled()) other->PlayOneShot(clip, 1.f);
}

}  // namespace kit
