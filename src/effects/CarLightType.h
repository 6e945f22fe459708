#pragma once
// The group a car lamp belongs to.

#include <cstdint>

namespace kit {

enum class CarLightType : int32_t { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };

}  // namespace kit
