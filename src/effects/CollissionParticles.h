#pragma once
// One collision-particle rule of the vehicle effects: hits on the layers of `CollisionLayer` whose
// strength lies in [MinMagnitudeCollision, MaxMagnitudeCollision) emit from `Particles`. Searched in
// the order authored; the first that matches wins.

#include <cstdint>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"

namespace kit {

struct CollissionParticles {
  engine::Ref<engine::ParticleSystem> Particles;
  engine::LayerMask CollisionLayer;    ///< layers of the other object
  float MinMagnitudeCollision = 0.f;   ///< strength (m/s along the contact normal), inclusive
  float MaxMagnitudeCollision = engine::Mathf::Infinity;  ///< exclusive

  bool Matches(int32_t layer, float magnitude) const;

  static void Reflect(engine::Fields<CollissionParticles>& f);
};

}  // namespace kit
