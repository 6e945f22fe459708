/*
 * Lists a promotion record's fields for serialization; the strings are the keys, so changing one
 * breaks the match with existing data.
 */
#include "game/promotion/GameAttributesServer.h"

#include "engine/assets/Serialize.h"

namespace game {

void GameAttributesServer::Reflect(engine::Fields<GameAttributesServer>& f) {
  f("name", &GameAttributesServer::name)("bundle_id", &GameAttributesServer::bundle_id)(
      "status", &GameAttributesServer::status)("thumbnail_url", &GameAttributesServer::thumbnail_url)(
      "game_link", &GameAttributesServer::game_link);
}

}  // namespace game
