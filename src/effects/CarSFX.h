#pragma once
// The sounds of a car on top of VehicleSFX: the engine loop whose pitch follows the engine speed, the
// turbo whistle and blow-off valve, the boost roar and the back-fire bangs. The engine loop's volume is
// the author's: only its pitch is driven. Blow-offs are spaced in real time, so slow motion does not
// make them more frequent on screen.

#include <memory>
#include <vector>

#include "effects/EffectsRandom.h"
#include "effects/VehicleSFX.h"

namespace kit {

class CarController;

class CarSFX : public VehicleSFX {
 public:
  // ---- authored ----
  engine::Ref<engine::AudioSource> EngineSource;  ///< the engine loop
  float MinEnginePitch = 0.5f;  ///< pitch at MinRPM (author MinRPM / the loop's base rpm)
  float MaxEnginePitch = 1.5f;  ///< pitch at MaxRPM (author MaxRPM / the loop's base rpm)
  engine::Ref<engine::AudioSource> TurboSource;  ///< turbo whistle loop
  std::shared_ptr<engine::AudioClip> TurboBlowOffClip;
  float MaxBlowOffVolume = 0.5f;             ///< blow-off volume at full turbo pressure
  float MinTimeBetweenBlowOffSounds = 1.f;   ///< real seconds between two blow-offs
  float MaxTurboVolume = 0.5f;               ///< whistle volume at full pressure
  float MinTurboPith = 0.5f;                 ///< whistle pitch at no pressure
  float MaxTurboPith = 1.5f;                 ///< whistle pitch at full pressure
  engine::Ref<engine::AudioSource> BoostSource;  ///< boost loop
  std::vector<std::shared_ptr<engine::AudioClip>> BackFireClips;
  engine::Ref<engine::AudioSource> OtherEffectsSource;  ///< plays the blow-off and back-fire one-shots

  // ---- run time ----
  float LastBlowOffTime = 0.f;  ///< real seconds of the last blow-off

  CarController* Car() const { return car_.get(); }

  void UpdateTurbo();
  void UpdateBoost();
  /// Listener of the car's BackFireAction: one clip of BackFireClips, chosen at random, at full volume.
  void OnBackFire();

  void Start() override;
  void Update() override;

  static void Reflect(engine::Fields<CarSFX>& f);

 private:
  engine::Ref<CarController> car_;
  EffectsRandom random_;
};

}  // namespace kit
