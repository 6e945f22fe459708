/*
 * Drives one main voice and a list of one-shot voices through an AudioSystem. Play fills main_
 * from clip_ and hands it to StartVoice, while PlayOneShot appends a voice of its own, so
 * one-shots can overlap the main sound and each other. Pause, UnPause and Stop act on all of them.
 * Disabling or destroying the source stops its voices first and then unregisters it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"

namespace engine {

// Has to come before Reflect, which uses the Serializer of this enum. The strings are the spelling
// in data files, so changing one makes files that use it fail to load.
template <>
struct EnumNames<AudioRolloffMode> {
  static constexpr std::pair<AudioRolloffMode, const char*> values[] = {
      {AudioRolloffMode::Logarithmic, "Logarithmic"},
      {AudioRolloffMode::Linear, "Linear"},
  };
};

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() {
  if (registeredWith_) registeredWith_->Unregister(*this);
}

// Prefers the system this source is registered with, so calls still reach it if Current() changes.
// The result can be null.
AudioSystem* AudioSource::System() const {
  if (registeredWith_) return registeredWith_;
  return AudioSystem::Current();
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again does not interrupt it.
  if (clip == clip_) return;
  if (main_.playing) {
    if (AudioSystem* sys = System()) sys->StopVoice(main_);
    main_ = AudioVoice{};
  }
  // The old position means nothing in a new clip. One-shots play on, as they hold their own clips.
  main_.time = 0.0;
  clip_ = std::move(clip);
}

bool AudioSource::isPlaying() const {
  if (main_.playing && !main_.paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const AudioVoice& v) { return v.playing && !v.paused; });
}

float AudioSource::time() const { return static_cast<float>(main_.time); }

void AudioSource::setTime(float seconds) {
  float len = clip_ ? clip_->length() : 0.f;
  // For a 2 second clip, 5 becomes 2 and -1 becomes 0; without a clip the result is 0. A stopped
  // source left at 2 starts from 0 in Play, because 2 is not below the length.
  main_.time = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, static_cast<double>(len)));
  if (main_.playing)
    if (AudioSystem* sys = System()) sys->SeekVoice(main_);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("{}: cannot play a disabled audio source", objectName());
    return;
  }
  if (!clip_) return;
  if (main_.playing && main_.paused) {
    // Resumes paused one-shots as well.
    UnPause();
    return;
  }
  // Play on a playing source restarts it; on a stopped one it starts where setTime put it.
  const double start = main_.playing ? 0.0 : main_.time;
  AudioSystem* sys = System();
  main_.clip = clip_;
  main_.time = start < clip_->length() ? start : 0.0;
  main_.volumeScale = 1.f;
  if (sys) {
    sys->StartVoice(*this, main_, loop);
  } else {
    // Without a system the flags are set here, so isPlaying and Pause still work.
    main_.playing = true;
    main_.paused = false;
  }
}

void AudioSource::Stop() {
  AudioSystem* sys = System();
  if (sys) {
    sys->StopVoice(main_);
    for (auto& v : oneShots_) sys->StopVoice(v);
  }
  main_ = AudioVoice{};
  oneShots_.clear();
}

void AudioSource::Pause() {
  AudioSystem* sys = System();
  auto pause = [&](AudioVoice& v) {
    if (!v.playing || v.paused) return;
    if (sys) sys->PauseVoice(*this, v, true);
    else v.paused = true;
  };
  pause(main_);
  for (auto& v : oneShots_) pause(v);
}

void AudioSource::UnPause() {
  AudioSystem* sys = System();
  auto resume = [&](AudioVoice& v) {
    if (!v.playing || !v.paused) return;
    if (sys) sys->PauseVoice(*this, v, false);
    else v.paused = false;
  };
  resume(main_);
  for (auto& v : oneShots_) resume(v);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) {
    Log::Warning("{}: PlayOneShot was given no clip", objectName());
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("{}: cannot play a disabled audio source", objectName());
    return;
  }
  AudioSystem* sys = System();
  if (!sys) return;  // nothing would ever end it
  AudioVoice v;
  v.clip = std::move(clip);
  v.volumeScale = std::max(0.f, volumeScale);
  // Stored before it is started, because StartVoice takes the voice by reference and must get the
  // stored one, not the local.
  oneShots_.push_back(std::move(v));
  sys->StartVoice(*this, oneShots_.back(), false);
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
  if (!clip) {
    Log::Warning("PlayClipAtPoint was given no clip");
    return;
  }
  if (AudioSystem* sys = AudioSystem::Current()) sys->PlayAtPoint(std::move(clip), position, volume);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  // Stop comes first, while registeredWith_ still leads to the system that has the voices.
  Stop();
  if (registeredWith_) registeredWith_->Unregister(*this);
}

void AudioSource::OnDestroy() {
  Stop();
  if (registeredWith_) registeredWith_->Unregister(*this);
}

void AudioSource::HashState(StateHasher& h) const {
  h.Add(main_.playing);
  h.Add(main_.paused);
  h.Add(main_.time);
  h.Add(static_cast<uint32_t>(oneShots_.size()));
  h.Add(volume);
  h.Add(pitch);
}

void AudioSource::Reflect(Fields<AudioSource>& f) {
  // Goes through setClip, so loading or cloning onto a playing source stops its main voice and
  // rewinds it.
  f.Property<std::shared_ptr<AudioClip>>(
      "clip", [](const AudioSource& s) { return s.clip_; },
      [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.setClip(std::move(c)); });
  f("volume", &AudioSource::volume)("pitch", &AudioSource::pitch)("loop", &AudioSource::loop);
  f("playOnAwake", &AudioSource::playOnAwake)("spatialBlend", &AudioSource::spatialBlend);
  f("minDistance", &AudioSource::minDistance)("maxDistance", &AudioSource::maxDistance);
  f("rolloffMode", &AudioSource::rolloffMode)("dopplerLevel", &AudioSource::dopplerLevel);
  f("mute", &AudioSource::mute)("ignoreTimeScale", &AudioSource::ignoreTimeScale);
}

}  // namespace engine
