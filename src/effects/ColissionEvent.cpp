/*
 * Tests whether an impact's layer and speed fit one sound rule.
 */
#include "effects/ColissionEvent.h"

#include "core/MaskExtentions.h"
#include "engine/assets/Serialize.h"

namespace kit {

// The half-open range lets neighbouring rules share a bound: with 0 to 5 and 5 to 10, a speed of 5
// fits only the second.
bool ColissionEvent::Matches(int32_t layer, float magnitude) const {
  return MaskExtentions::LayerInMask(CollisionMask.value, layer) && MinMagnitudeCollision <= magnitude &&
         magnitude < MaxMagnitudeCollision;
}

void ColissionEvent::Reflect(engine::Fields<ColissionEvent>& f) {
  f("AudioClip", &ColissionEvent::AudioClip)("CollisionMask", &ColissionEvent::CollisionMask)(
      "MinMagnitudeCollision", &ColissionEvent::MinMagnitudeCollision)(
      "MaxMagnitudeCollision", &ColissionEvent::MaxMagnitudeCollision);
}

}  // namespace kit
