/*
 * Feeds every draw from one shared state, created with seed 0 on first use and replaced whole by
 * InitState. Next() advances it, value() scales a draw to a float, and the shapes and rotations
 * build on these. The number of draws a call consumes matters for repeatable runs: changing it
 * shifts everything drawn afterwards.
 */
#include "engine/math/Random.h"

#include <cmath>

namespace engine {
namespace {

struct State {
  uint64_t s[4];
  uint64_t seed;
};

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

State MakeState(uint64_t seed) {
  State st{};
  st.seed = seed;
  uint64_t x = seed;
  // Stretches one seed over four words. An all-zero state would make Next() return 0 for ever, and
  // SplitMix cannot yield four zeros in a row.
  for (auto& v : st.s) v = SplitMix(x);
  return st;
}

State& Shared() {
  static State state = MakeState(0);
  return state;
}

inline uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::InitState(uint64_t seed) { Shared() = MakeState(seed); }
uint64_t Random::seed() { return Shared().seed; }

uint64_t Random::Next() {
  auto& s = Shared().s;
  uint64_t result = Rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

float Random::value() {
  // 24 random bits spread over [0, 1] inclusive.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits because max - min can exceed an int. Range(3, 7) has span 4, so a draw of
  // 10 gives 3 + 10 % 4 = 5.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 p = insideUnitSphere();
    float l = glm::length(p);
    // Redraws points near the centre, where the division would magnify rounding or divide by zero.
    if (l > 1e-3f) return p / l;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 p(Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
}

Quaternion Random::rotation() {
  // Uniform rotation (Shoemake).
  float u1 = value(), u2 = value() * 2.f * Mathf::PI, u3 = value() * 2.f * Mathf::PI;
  float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
  return Quat::Normalize(Quaternion(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

}  // namespace engine
