#pragma once
// The per-player object bound to one vehicle: input, camera and display. (Filled in with the player
// binding work.)

#include "engine/scene/Component.h"

namespace kit {

class PlayerController : public engine::Component {};

}  // namespace kit
