#pragma once
// What the turn indicators are asked to do; Alarm is the hazard lights (both sides).

#include <cstdint>

namespace kit {

enum class TurnsStates : int32_t { Off = 0, Left = 1, Right = 2, Alarm = 3 };

}  // namespace kit
