#pragma once
// Scalar helpers with exact meanings the rest of the kit relies on.

#include <cstdint>

namespace kit::MathExtentions {

/// Wraps into [minValue, maxValue] inclusive by whole periods of (max − min + 1). An empty range
/// (max < min) returns minValue.
int32_t Repeat(int32_t value, int32_t minValue, int32_t maxValue);
/// Wraps into [minValue, maxValue) by whole periods of (max − min). An empty range returns minValue.
float Repeat(float value, float minValue, float maxValue);
float Abs(float v);
int32_t Abs(int32_t v);
/// Limited to [0, 1].
float Clamp(float value);
float Clamp(float value, float minValue, float maxValue);
/// |value| limited to [0, 1].
float AbsClamp(float value);
float AbsClamp(float value, float minValue, float maxValue);
/// Nearest integer; exact halves go to the even neighbour.
int32_t ToInt(float value);

}  // namespace kit::MathExtentions
