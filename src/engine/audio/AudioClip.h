#pragma once
// A sound: 32-bit float PCM samples in [-1, 1], interleaved when there is more than one channel.
// Clips are shared, immutable data once handed to an AudioSource: the audio system uploads a clip the
// first time it plays and keeps that copy, so make a new clip instead of editing one that has played.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  int frequency = 44100;  ///< samples per second per channel
  int channels = 1;       ///< 1 (mono: can be placed in 3D) or 2 (stereo: always plays unpanned)
  std::vector<float> samples;

  /// Samples per channel.
  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  /// Length in seconds.
  float length() const {
    return frequency > 0 && channels > 0 ? static_cast<float>(samples.size()) / static_cast<float>(frequency * channels) : 0.f;
  }
  /// The file name without folder and extension ("sounds/click.wav" -> "click"), or the asset path.
  std::string name() const;

  /// A clip of `frames` silent frames.
  static std::shared_ptr<AudioClip> Create(std::string name, size_t frames, int channels, int frequency);
};

}  // namespace engine
