/*
 * Fulfils the shared test hook by registering the engine's own types.
 */
#include "support/RegisterTypes.h"
#include "engine/EngineTypes.h"
void crumple_test::RegisterTypes() { engine::RegisterEngineTypes(); }
