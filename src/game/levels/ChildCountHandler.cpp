/*
 * Stores the transform's current number of direct children in a reflected field and returns it on
 * each call.
 */
#include "game/levels/ChildCountHandler.h"

#include "engine/assets/Serialize.h"

namespace game {

void ChildCountHandler::Reflect(engine::Fields<ChildCountHandler>& f) { f("ChildCount", &ChildCountHandler::ChildCount); }

int ChildCountHandler::NumberOfChild() {
  ChildCount = transform().childCount();
  return ChildCount;
}

}  // namespace game
