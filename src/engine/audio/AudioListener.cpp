#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/assets/Serialize.h"

namespace engine {

namespace {
// Enabled listeners in the order they were enabled; the last one is heard.
std::vector<AudioListener*>& Enabled() {
  static std::vector<AudioListener*> list;
  return list;
}
void Remove(AudioListener* l) {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), l), v.end());
}
}  // namespace

AudioListener::AudioListener() = default;
AudioListener::~AudioListener() { Remove(this); }

AudioListener* AudioListener::active() { return Enabled().empty() ? nullptr : Enabled().back(); }

void AudioListener::OnEnable() {
  Remove(this);
  Enabled().push_back(this);
  hasLastPosition_ = false;
}

void AudioListener::OnDisable() { Remove(this); }

void AudioListener::Reflect(Fields<AudioListener>&) {}

}  // namespace engine
