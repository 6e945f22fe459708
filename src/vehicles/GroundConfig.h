#pragma once
// One ground surface: the tyre grip on it and the sounds and particles the effects play on it.
// Surfaces are shared by reference (the wheel compares them by identity to skip work when the surface
// under it has not changed), so components hold them as GroundConfigPtr.

#include <memory>
#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"

namespace kit {

struct GroundConfig {
  std::string Caption;  ///< author's label
  std::shared_ptr<engine::AudioClip> IdleAudioClip;  ///< tyre rolling sound on this surface
  std::shared_ptr<engine::AudioClip> SlipAudioClip;  ///< tyre sliding sound
  engine::Ref<engine::ParticleSystem> IdleParticles; ///< particles while rolling
  engine::Ref<engine::ParticleSystem> SlipParticles; ///< particles while sliding
  bool TemperatureDependent = false;  ///< sliding particles follow the tyre temperature
  bool SpeedDependent = false;        ///< rolling particles follow the speed
  float WheelStiffness = 0.f;         ///< stiffness of both friction curves of a wheel on it

  static void Reflect(engine::Fields<GroundConfig>& f);
};

using GroundConfigPtr = std::shared_ptr<GroundConfig>;

}  // namespace kit
