#pragma once
// One generated clip: its samples and what gameplay needs to know about it.

#include <string>
#include <vector>

namespace sfxgen {

constexpr int kRate = 44100;

struct Sound {
  std::string name;          ///< file name without ".wav" (sounds/NAME.wav)
  int channels = 1;          ///< 1 for anything placed in the world, 2 for music and jingles
  std::vector<float> samples;  ///< interleaved, in [-1, 1]
  bool loop = false;         ///< loops seamlessly: the sample after the last is the first
  double baseRpm = 0.0;      ///< engine loops: the rpm the clip was made at (pitch = rpm / baseRpm)
  std::string description;

  double seconds() const { return static_cast<double>(samples.size()) / channels / kRate; }
};

}  // namespace sfxgen
