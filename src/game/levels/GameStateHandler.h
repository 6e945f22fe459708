/*
 * Defines a level outcome with fixed 32-bit values and specialises the engine's EnumNames to pair
 * them with text names; a new outcome needs an entry in both.
 */
#pragma once
// What entering a level-state volume does (LevelStateHandler).

#include <cstdint>
#include <utility>

namespace engine {
template <class E>
struct EnumNames;
}

namespace game {
enum class GameStateHandler : int32_t { LevelComplete = 0, LevelFail = 1 };
}

template <>
struct engine::EnumNames<game::GameStateHandler> {
  static constexpr std::pair<game::GameStateHandler, const char*> values[] = {
      {game::GameStateHandler::LevelComplete, "LevelComplete"}, {game::GameStateHandler::LevelFail, "LevelFail"}};
};
