#pragma once
// The scene's registry of ground surfaces. (Filled in with the physics work.)

#include "engine/scene/Component.h"

namespace kit {

class GroundDetection : public engine::Component {};

}  // namespace kit
