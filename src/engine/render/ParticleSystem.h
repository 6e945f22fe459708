#pragma once
// A particle system: emits single particles with their own position, velocity, size, lifetime and
// colour, under gravity, drawn as billboards. (The simulation and drawing are filled in by the renderer.)

#include "engine/scene/Component.h"

namespace engine {

class ParticleSystem : public Component {};

}  // namespace engine
