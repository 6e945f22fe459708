#pragma once
// Deterministic random numbers for the sound generator: SplitMix64, seeded per clip so that every
// clip comes out the same on every build and adding a clip changes no other.

#include <cmath>
#include <cstdint>
#include <string_view>

namespace sfxgen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  /// A seed from a clip name (FNV-1a), so seeds need no bookkeeping.
  static uint64_t SeedOf(std::string_view name) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
      h ^= static_cast<unsigned char>(c);
      h *= 0x100000001b3ull;
    }
    return h;
  }

  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  /// Uniform in [-1, 1): white noise.
  float Noise() { return static_cast<float>(2.0 * Uniform() - 1.0); }
  /// Standard normal (Box-Muller).
  double Gauss() {
    double u1 = Uniform(), u2 = Uniform();
    if (u1 < 1e-300) u1 = 1e-300;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }
  int Int(int lo, int hiExclusive) { return lo + static_cast<int>(Uniform() * (hiExclusive - lo)); }

 private:
  uint64_t state_;
};

}  // namespace sfxgen
