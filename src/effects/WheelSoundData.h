#pragma once
// The tyre sound of one ground surface: its source and what the wheels on that surface did this frame.

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace kit {

class WheelSoundData {
 public:
  engine::Ref<engine::AudioSource> Source;
  float Slip = 0.f;     ///< largest SlipNormalized of the wheels on this ground this frame
  int WheelsCount = 0;  ///< wheels on this ground this frame
};

}  // namespace kit
