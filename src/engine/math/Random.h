#pragma once
// The one source of gameplay randomness. Seeded by --seed so that a run can be repeated exactly;
// the generator and the mapping to floats are our own, so sequences are the same on every platform.

#include <cstdint>

#include "engine/math/Math.h"

namespace engine {

class Random {
 public:
  /// Reseeds the shared source.
  static void InitState(uint64_t seed);
  static uint64_t seed();
  /// Uniform in [0, 1].
  static float value();
  /// Uniform in [min, max] (inclusive, either order).
  static float Range(float min, float max);
  /// Uniform integer in [min, max) (max exclusive); min when max <= min.
  static int Range(int min, int max);
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static Quaternion rotation();

  /// Raw 64-bit draw (xoshiro256**).
  static uint64_t Next();
};

}  // namespace engine
