#pragma once

#include "engine/assets/Serialize.h"

namespace kit {
/// Unit system of the speeds shown to the player.
enum class MeasurementSystem : int32_t { KM = 0, Mile = 1 };
}  // namespace kit

template <>
struct engine::EnumNames<kit::MeasurementSystem> {
  static constexpr std::pair<kit::MeasurementSystem, const char*> values[] = {{kit::MeasurementSystem::KM, "KM"},
                                                                             {kit::MeasurementSystem::Mile, "Mile"}};
};
