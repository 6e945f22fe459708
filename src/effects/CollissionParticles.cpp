/*
 * Tests whether an impact's layer and strength fit one particle rule.
 */
#include "effects/CollissionParticles.h"

#include "core/MaskExtentions.h"
#include "engine/assets/Serialize.h"

namespace kit {

// Both the layer and the strength must fit. Equal minimum and maximum match nothing, because the
// upper bound is excluded; an infinite maximum accepts every finite strength from the minimum up.
bool CollissionParticles::Matches(int32_t layer, float magnitude) const {
  return MaskExtentions::LayerInMask(CollisionLayer.value, layer) && MinMagnitudeCollision <= magnitude &&
         magnitude < MaxMagnitudeCollision;
}

void CollissionParticles::Reflect(engine::Fields<CollissionParticles>& f) {
  f("Particles", &CollissionParticles::Particles)("CollisionLayer", &CollissionParticles::CollisionLayer)(
      "MinMagnitudeCollision", &CollissionParticles::MinMagnitudeCollision)(
      "MaxMagnitudeCollision", &CollissionParticles::MaxMagnitudeCollision);
}

}  // namespace kit
