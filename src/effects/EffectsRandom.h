#pragma once
// Randomness of the vehicle effects (which back-fire clip, how big a dust puff). Effects never draw
// from the game's seeded source: a run must play the same with or without sound and particles. Each
// generator is seeded from the game's seed and a per-process counter, so a run still repeats exactly.

#include <cstdint>

#include "engine/math/Random.h"

namespace kit {

class EffectsRandom {
 public:
  EffectsRandom() {
    static uint64_t counter = 0;
    state_ = (engine::Random::seed() ^ 0x5DEECE66Dull) * 0x9E3779B97F4A7C15ull + (++counter) * 0xD1B54A32D192ED03ull;
    if (state_ == 0) state_ = 1;
  }
  /// Uniform in [0, 1].
  float value() {
    // xorshift64*, top 24 bits.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<float>((state_ * 2685821657736338717ull) >> 40) / static_cast<float>((1ull << 24) - 1);
  }
  /// Uniform integer in [0, count); 0 when count ≤ 0.
  int Index(int count) {
    if (count <= 0) return 0;
    int i = static_cast<int>(value() * static_cast<float>(count));
    return i < count ? i : count - 1;
  }

 private:
  uint64_t state_ = 1;
};

}  // namespace kit
