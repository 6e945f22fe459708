#pragma once
// One promoted game as the feed lists it. Every field is what the feed's key of the same name held;
// a key that is missing or holds another JSON type leaves its field empty (false for `status`).

#include <string>

#include "engine/assets/FieldsFwd.h"

namespace game {

struct GameAttributesServer {
  std::string name;           ///< the game's name (carried, never shown by code)
  std::string bundle_id;      ///< its store package identifier; the game's own one is skipped
  bool status = false;        ///< true: the featured game; false: part of the rotation
  std::string thumbnail_url;  ///< the tile picture
  std::string game_link;      ///< opened when the tile is tapped (http and https only)

  bool operator==(const GameAttributesServer&) const = default;
  static void Reflect(engine::Fields<GameAttributesServer>& f);
};

}  // namespace game
