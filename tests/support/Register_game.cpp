/*
 * Fulfils the shared test hook by registering the game's own types.
 */
#include "support/RegisterTypes.h"
#include "game/GameTypes.h"
void crumple_test::RegisterTypes() { game::RegisterGameTypes(); }
