/*
 * Registers a ground surface's grip, sounds and particles by name with the engine's field visitor.
 */
#include "vehicles/GroundConfig.h"

#include "engine/assets/Serialize.h"

namespace kit {

void GroundConfig::Reflect(engine::Fields<GroundConfig>& f) {
  // WheelStiffness defaults to 0, so a surface needs a value set to give grip.
  f("Caption", &GroundConfig::Caption)("IdleAudioClip", &GroundConfig::IdleAudioClip)(
      "SlipAudioClip", &GroundConfig::SlipAudioClip)("IdleParticles", &GroundConfig::IdleParticles)(
      "SlipParticles", &GroundConfig::SlipParticles)("TemperatureDependent", &GroundConfig::TemperatureDependent)(
      "SpeedDependent", &GroundConfig::SpeedDependent)("WheelStiffness", &GroundConfig::WheelStiffness);
}

}  // namespace kit
