#pragma once
// A scrape sound in use: the source that plays one scrape clip and when it last scraped.

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace kit {

class FrictionSoundData {
 public:
  engine::Ref<engine::AudioSource> Source;
  float LastFrictionTime = 0.f;  ///< game seconds of the last scraping contact that used this source
};

}  // namespace kit
