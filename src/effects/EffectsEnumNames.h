/*
 * Gives the serialiser a table of value and text pairs for each of the two enumerations, as
 * specialisations of engine::EnumNames. A specialisation must be seen before its first use, hence
 * the include in each file that needs it.
 */
#pragma once
// Names of the effects enumerations in data files. Include from .cpp files that read or write them
// (it pulls in the serialiser).

#include "effects/CarLightType.h"
#include "effects/TurnsStates.h"
#include "engine/assets/Serialize.h"

namespace engine {

// Covers all five lamp groups; a new enumerator needs its own row.
template <>
struct EnumNames<kit::CarLightType> {
  static constexpr std::pair<kit::CarLightType, const char*> values[] = {{kit::CarLightType::Main, "Main"},
                                                                         {kit::CarLightType::Brake, "Brake"},
                                                                         {kit::CarLightType::TurnLeft, "TurnLeft"},
                                                                         {kit::CarLightType::TurnRight, "TurnRight"},
                                                                         {kit::CarLightType::Reverse, "Reverse"}};
};

template <>
struct EnumNames<kit::TurnsStates> {
  // Holds the same four states that CarLighting::DoTurnsEnable handles. Changing a text changes
  // what data files must contain.
  static constexpr std::pair<kit::TurnsStates, const char*> values[] = {{kit::TurnsStates::Off, "Off"},
                                                                        {kit::TurnsStates::Left, "Left"},
                                                                        {kit::TurnsStates::Right, "Right"},
                                                                        {kit::TurnsStates::Alarm, "Alarm"}};
};

}  // namespace engine
