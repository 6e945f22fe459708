#include "core/MathExtentions.h"

#include <cmath>
#include <limits>

namespace kit::MathExtentions {

int32_t Repeat(int32_t value, int32_t minValue, int32_t maxValue) {
  if (maxValue < minValue) return minValue;
  // Same result as adding or subtracting whole periods one at a time, without the loop.
  int64_t period = static_cast<int64_t>(maxValue) - minValue + 1;
  int64_t offset = (static_cast<int64_t>(value) - minValue) % period;
  if (offset < 0) offset += period;
  return static_cast<int32_t>(minValue + offset);
}

float Repeat(float value, float minValue, float maxValue) {
  float period = maxValue - minValue;
  if (!(period > 0.f) || !std::isfinite(value)) return minValue;
  // Far outside the range, jump close first; the loops below then settle it exactly as stepping would.
  if (std::fabs(value - minValue) > period * 64.f) value = minValue + std::fmod(value - minValue, period);
  while (value < minValue) value += period;
  while (value >= maxValue) {
    value -= period;
    while (value < minValue) value += period;
  }
  return value;
}

float Abs(float v) { return std::fabs(v); }
int32_t Abs(int32_t v) { return v == std::numeric_limits<int32_t>::min() ? v : (v < 0 ? -v : v); }
float Clamp(float value) { return value < 0.f ? 0.f : (value > 1.f ? 1.f : value); }
float Clamp(float value, float minValue, float maxValue) {
  return value < minValue ? minValue : (value > maxValue ? maxValue : value);
}
float AbsClamp(float value) { return Clamp(std::fabs(value)); }
float AbsClamp(float value, float minValue, float maxValue) { return Clamp(std::fabs(value), minValue, maxValue); }

int32_t ToInt(float value) {
  double v = value;
  double r = std::floor(v + 0.5);
  if (r - v == 0.5 && std::fmod(r, 2.0) != 0.0) r -= 1.0;  // a tie: go to the even neighbour
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

}  // namespace kit::MathExtentions
