#pragma once
// One impact or scrape rule of the vehicle sounds: hits on the layers of `CollisionMask` with a relative
// speed in [MinMagnitudeCollision, MaxMagnitudeCollision) play `AudioClip`. Rules are searched in the
// order authored; the first that matches wins.

#include <cstdint>
#include <memory>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/LayerMask.h"
#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

namespace kit {

struct ColissionEvent {
  std::shared_ptr<engine::AudioClip> AudioClip;
  engine::LayerMask CollisionMask;           ///< layers of the other object
  float MinMagnitudeCollision = 0.f;         ///< m/s, inclusive
  float MaxMagnitudeCollision = engine::Mathf::Infinity;  ///< m/s, exclusive; may be "Infinity"

  /// `layer` is in the mask and min ≤ magnitude < max.
  bool Matches(int32_t layer, float magnitude) const;

  static void Reflect(engine::Fields<ColissionEvent>& f);
};

}  // namespace kit
