/*
 * Fulfils the shared test hook by registering the kit's own types.
 */
#include "support/RegisterTypes.h"
#include "core/KitTypes.h"
void crumple_test::RegisterTypes() { kit::RegisterKitTypes(); }
