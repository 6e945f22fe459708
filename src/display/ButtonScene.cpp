/*
 * Registers the button and scene of a menu entry by name for serialization.
 */
#include "display/ButtonScene.h"

#include "engine/assets/Serialize.h"
#include "engine/ui/Button.h"

namespace kit {

void ButtonScene::Reflect(engine::Fields<ButtonScene>& f) { f("Btn", &ButtonScene::Btn)("Scene", &ButtonScene::Scene); }

}  // namespace kit
