#pragma once
// Playback state of one sound: an AudioSource's own clip, one of its one-shots, or a positional
// one-shot. The engine keeps this state itself and advances it by the time the mixer is told to play
// (loopback: exactly the samples it rendered), so that isPlaying and time do not depend on the sound
// card's clock and a headless run repeats exactly. Doppler shifts the heard pitch but not `time`.

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

struct AudioVoice {
  std::shared_ptr<AudioClip> clip;
  double time = 0.0;         ///< seconds into the clip
  float volumeScale = 1.f;   ///< one-shots: the scale they were started with
  bool playing = false;      ///< started and not yet ended or stopped (also while paused)
  bool paused = false;
  uint32_t mixerVoice = 0;   ///< voice of the mixer, 0 when there is none (no device, or all busy)
  bool mixerRunning = false; ///< the mixer voice is playing (not held by a pause or a time scale of 0)
};

}  // namespace engine
