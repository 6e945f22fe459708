/*
 * Derives a clip's short name from its asset path and builds silent clips.
 */
#include "engine/audio/AudioClip.h"

namespace engine {

std::string AudioClip::name() const {
  const std::string& p = assetPath();
  size_t slash = p.find_last_of('/');
  std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  // A leading dot starts no extension: "a/.wav" gives ".wav", "a/b.c.wav" gives "b.c".
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, size_t frames, int channels, int frequency) {
  auto clip = std::make_shared<AudioClip>();
  clip->channels = channels;
  clip->frequency = frequency;
  // Zero or negative channels give no samples.
  clip->samples.assign(frames * static_cast<size_t>(channels > 0 ? channels : 0), 0.f);
  clip->setAssetPath(std::move(name));
  return clip;
}

}  // namespace engine
