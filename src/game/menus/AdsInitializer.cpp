/*
 * Brings the shared ad service up when the component starts; it has no reflected fields.
 */
#include "game/menus/AdsInitializer.h"

#include "engine/assets/Serialize.h"
#include "game/menus/AdService.h"

namespace game {

void AdsInitializer::Reflect(engine::Fields<AdsInitializer>&) {}

void AdsInitializer::Start() { AdService::Get().Initialize(); }

}  // namespace game
