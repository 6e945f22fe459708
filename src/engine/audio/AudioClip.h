#pragma once
// A sound: 32-bit float PCM samples, interleaved when there is more than one channel.

#include <cstdint>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  int frequency = 44100;  ///< samples per second per channel
  int channels = 1;
  std::vector<float> samples;

  /// Length in seconds.
  float length() const {
    return frequency > 0 && channels > 0 ? static_cast<float>(samples.size()) / static_cast<float>(frequency * channels) : 0.f;
  }
  /// Opaque slot for the audio back end's buffer.
  mutable uint32_t backendHandle = 0;
};

}  // namespace engine
