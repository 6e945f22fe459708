/*
 * Turns one of six named axis directions into the engine's unit vector for it, and gives each
 * value its text name so that code working with names can use the enum.
 */
#pragma once

#include "engine/assets/Serialize.h"
#include "engine/math/Math.h"

namespace kit {
/// One of the six world axis directions.
enum class Direction : int32_t { up = 0, down = 1, left = 2, right = 3, forward = 4, back = 5 };

inline engine::Vector3 ToVector(Direction d) {
  switch (d) {
    case Direction::up: return engine::Vec3::up;
    case Direction::down: return engine::Vec3::down;
    case Direction::left: return engine::Vec3::left;
    case Direction::right: return engine::Vec3::right;
    case Direction::forward: return engine::Vec3::forward;
    case Direction::back: return engine::Vec3::back;
  }
  // Reached only by a value outside the six, such as 7 cast from an integer; it then counts as up.
  return engine::Vec3::up;
}
}  // namespace kit

template <>
struct engine::EnumNames<kit::Direction> {
  static constexpr std::pair<kit::Direction, const char*> values[] = {
      {kit::Direction::up, "up"},       {kit::Direction::down, "down"},       {kit::Direction::left, "left"},
      {kit::Direction::right, "right"}, {kit::Direction::forward, "forward"}, {kit::Direction::back, "back"}};
};
