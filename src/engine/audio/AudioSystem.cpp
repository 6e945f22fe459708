#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenALMixer.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

/// A move faster than this within one frame is a teleport (respawn, repair, camera cut), not motion:
/// its velocity is dropped rather than heard as a Doppler chirp. Metres per second of game time.
constexpr float kTeleportSpeed = 200.f;
/// Highest playback rate (OpenAL Soft's resampler is good to well beyond; sounds are useless above).
constexpr float kMaxPitch = 8.f;
/// Loopback frames rendered per call, so that a long frame never needs one huge buffer.
constexpr int kRenderChunk = 4096;

/// Where and how loud a sound is for the listener.
struct Placement {
  float gain = 1.f;  // distance attenuation blended by the spatial blend, with the 2D level matched
  Vector3 position{0.f, 0.f, -1.f};  // OpenAL axes, listener at the origin
  Vector3 velocity{0.f};
  float radius = 0.f;
};

struct SpatialSettings {
  float blend = 0.f;
  float minDistance = 1.f;
  float maxDistance = 500.f;
  AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
  float doppler = 1.f;
};

float Attenuation(float d, const SpatialSettings& s) {
  const float minD = std::max(s.minDistance, 1e-3f);
  const float maxD = std::max(s.maxDistance, minD);
  if (s.rolloff == AudioRolloffMode::Linear) {
    if (d <= minD) return 1.f;
    if (maxD <= minD) return 0.f;
    return Mathf::Clamp01((maxD - d) / (maxD - minD));
  }
  return minD / std::clamp(d, minD, maxD);
}

Vector3 ToOpenAL(const Vector3& v) { return {v.x, v.y, -v.z}; }

}  // namespace

struct AudioSystem::Impl {
  struct FreeShot {
    AudioVoice voice;
    Vector3 position{0.f};
    float volume = 1.f;
  };
  struct Draining {
    uint32_t voice;
    std::shared_ptr<AudioClip> clip;  // keeps the buffer alive until the voice is done with it
    int checks = 0;
  };
  struct Buffer {
    std::weak_ptr<AudioClip> clip;
    uint32_t id = 0;
  };

  Settings settings;
  std::unique_ptr<OpenALMixer> mixer;
  std::vector<AudioSource*> sources;  // every source with something playing, in the order they started
  std::vector<FreeShot> freeShots;
  std::vector<Draining> draining;
  std::unordered_map<const AudioClip*, Buffer> buffers;
  WavWriter capture;
  double owedFrames = 0.0;
  bool warnedBusy = false;

  Vector3 listenerPosition{0.f};
  Quaternion listenerRotation{1.f, 0.f, 0.f, 0.f};
  Vector3 listenerVelocity{0.f};
  AudioListener* lastListener = nullptr;

  // ---- listener and placement ----

  void UpdateListener(bool updateVelocity, float dt) {
    AudioListener* l = AudioListener::active();
    if (!l) {
      listenerPosition = Vector3(0.f);
      listenerRotation = Quaternion(1.f, 0.f, 0.f, 0.f);
      listenerVelocity = Vector3(0.f);
      lastListener = nullptr;
      return;
    }
    const Transform& t = l->transform();
    const Vector3 p = t.position();
    listenerRotation = t.rotation();
    if (updateVelocity) {
      listenerVelocity = Vector3(0.f);
      if (l == lastListener && l->hasLastPosition_ && dt > 0.f) {
        Vector3 v = (p - l->lastPosition_) / dt;
        if (glm::length(v) < kTeleportSpeed) listenerVelocity = v;
      }
      l->lastPosition_ = p;
      l->hasLastPosition_ = true;
      lastListener = l;
    }
    listenerPosition = p;
  }

  Placement Place(const Vector3& worldPosition, const Vector3& worldVelocity, const SpatialSettings& s, bool mono) const {
    Placement pl;
    const float b = Mathf::Clamp01(s.blend);
    const Quaternion toListener = glm::inverse(listenerRotation);
    const Vector3 rel = toListener * (worldPosition - listenerPosition);
    const float d = glm::length(rel);
    pl.gain = Mathf::LerpUnclamped(1.f, Attenuation(d, s), b);
    // OpenAL spreads a sound over a wider arc as its radius grows past its distance (the position is
    // always 1 m away: the distance is ours). A huge radius is all around the listener: equal power
    // in every speaker, so a 2D mono sound is raised by √2 to reach both channels at full level, as a
    // stereo clip does. Radius (1 − b) / b: b = 0.5 spreads over half the circle, b = 1 is a point.
    if (mono) pl.gain *= Mathf::LerpUnclamped(1.41421356f, 1.f, b);
    if (d > 1e-4f) {
      pl.position = ToOpenAL(rel / d);
      pl.radius = b >= 1.f ? 0.f : std::min((1.f - b) / std::max(b, 1e-4f), 1e4f);
    } else {
      pl.position = Vector3(0.f, 0.f, -1.f);
      pl.radius = 1e4f;  // at the listener: everywhere
    }
    pl.velocity = ToOpenAL(toListener * (worldVelocity - listenerVelocity)) * (std::max(0.f, s.doppler) * b);
    return pl;
  }

  static SpatialSettings SettingsOf(const AudioSource& s) {
    return {s.spatialBlend, s.minDistance, s.maxDistance, s.rolloffMode, s.dopplerLevel};
  }
  /// Pitch × time scale, within what the mixer can play (the clock uses the same value, so that
  /// isPlaying and time stay with what is heard).
  static float EffectivePitch(const AudioSource& s) {
    return std::clamp(std::max(0.f, s.pitch) * (s.ignoreTimeScale ? 1.f : Time::timeScale()), 0.f, kMaxPitch);
  }
  static float EffectivePitchAtPoint() { return std::clamp(Time::timeScale(), 0.f, kMaxPitch); }

  // ---- mixer voices ----

  uint32_t BufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!mixer || !clip) return 0;
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
      auto alive = it->second.clip.lock();
      if (alive == clip) return it->second.id;
      // A dead clip's address reused by a new one: no voice holds the old buffer any more.
      mixer->DeleteBuffer(it->second.id);
      buffers.erase(it);
    }
    uint32_t id = mixer->CreateBuffer(*clip);
    if (!id) {
      Log::Warning("audio: the clip {} could not be uploaded (channels {}, {} Hz, {} samples)", clip->assetPath(),
                   clip->channels, clip->frequency, clip->samples.size());
      return 0;
    }
    buffers[clip.get()] = Buffer{clip, id};
    return id;
  }

  void SweepBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        mixer->DeleteBuffer(it->second.id);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  OpenALMixer::VoiceParams Params(const AudioVoice& v, const Placement& pl, float gain, float pitch, bool loop) const {
    OpenALMixer::VoiceParams p;
    p.gain = gain * v.volumeScale * pl.gain;
    p.pitch = pitch;
    p.position = pl.position;
    p.velocity = pl.velocity;
    p.radius = pl.radius;
    p.loop = loop;
    return p;
  }

  /// Hands a voice its parameters and holds or releases it as pause and time scale require.
  void Apply(AudioVoice& v, const OpenALMixer::VoiceParams& p) {
    if (!v.mixerVoice) return;
    mixer->Set(v.mixerVoice, p);
    const bool run = v.playing && !v.paused && p.pitch > 1e-4f;
    if (run != v.mixerRunning) {
      if (run) mixer->Resume(v.mixerVoice);
      else mixer->Pause(v.mixerVoice);
      v.mixerRunning = run;
    }
  }

  void Start(AudioVoice& v, const OpenALMixer::VoiceParams& p) {
    v.playing = true;
    v.paused = false;
    if (!mixer) return;
    uint32_t buffer = BufferFor(v.clip);
    if (!buffer) return;
    if (!v.mixerVoice) v.mixerVoice = mixer->AcquireVoice();
    if (!v.mixerVoice) {
      if (!warnedBusy) Log::Warning("audio: every mixer voice is busy; further sounds play silently");
      warnedBusy = true;
      return;
    }
    mixer->Start(v.mixerVoice, buffer, static_cast<float>(v.time), p);
    v.mixerRunning = true;
    Apply(v, p);
  }

  /// The voice ended on its own: the mixer voice finishes its last samples, then goes back to the pool.
  void Finish(AudioVoice& v) {
    if (v.mixerVoice) draining.push_back({v.mixerVoice, v.clip, 0});
    v.mixerVoice = 0;
    v.mixerRunning = false;
    v.playing = false;
    v.paused = false;
    v.time = 0.0;
  }

  void Release(AudioVoice& v) {
    if (v.mixerVoice && mixer) mixer->ReleaseVoice(v.mixerVoice);
    v.mixerVoice = 0;
    v.mixerRunning = false;
  }

  /// Mixer voices whose clip ended on the engine's clock play out what the device still buffers
  /// (nothing on the loopback device; a few milliseconds on a sound card), then return to the pool.
  /// A voice still sounding after many frames (its clock and the device's drifted) is cut.
  void Drain() {
    for (size_t i = 0; i < draining.size();) {
      if (++draining[i].checks > 30 || !mixer->Sounding(draining[i].voice)) {
        mixer->ReleaseVoice(draining[i].voice);
        draining[i] = std::move(draining.back());
        draining.pop_back();
      } else {
        ++i;
      }
    }
  }

  // ---- the frame ----

  Placement PlaceSource(const AudioSource& s, const AudioVoice& v) const {
    const bool mono = v.clip && v.clip->channels == 1;
    return Place(s.transform().position(), s.velocity_, SettingsOf(s), mono);
  }
  Placement PlaceShot(const FreeShot& f) const {
    SpatialSettings s{1.f, 1.f, 500.f, AudioRolloffMode::Logarithmic, 1.f};
    return Place(f.position, Vector3(0.f), s, f.voice.clip && f.voice.clip->channels == 1);
  }
  float SourceGain(const AudioSource& s) const { return s.mute ? 0.f : Mathf::Clamp01(s.volume); }

  void Sync(bool updateVelocities, float dt, float masterVolume, bool masterMute) {
    if (!mixer) return;
    mixer->BeginUpdate();
    UpdateListener(updateVelocities, dt);
    mixer->SetMasterGain(masterMute ? 0.f : Mathf::Clamp01(masterVolume));
    for (AudioSource* s : sources) {
      if (updateVelocities) {
        const Vector3 p = s->transform().position();
        s->velocity_ = Vector3(0.f);
        if (s->hasLastPosition_ && dt > 0.f) {
          Vector3 v = (p - s->lastPosition_) / dt;
          if (glm::length(v) < kTeleportSpeed) s->velocity_ = v;
        }
        s->lastPosition_ = p;
        s->hasLastPosition_ = true;
      }
      const float gain = SourceGain(*s);
      const float pitch = EffectivePitch(*s);
      if (s->main_.playing) Apply(s->main_, Params(s->main_, PlaceSource(*s, s->main_), gain, pitch, s->loop));
      for (auto& v : s->oneShots_) Apply(v, Params(v, PlaceSource(*s, v), gain, pitch, false));
    }
    for (auto& f : freeShots) Apply(f.voice, Params(f.voice, PlaceShot(f), f.volume, EffectivePitchAtPoint(), false));
    mixer->EndUpdate();
  }

  /// Moves a voice's clock on by `clipSeconds` (real seconds × pitch). True when it ended.
  bool Advance(AudioVoice& v, double clipSeconds, bool loop) {
    if (!v.playing || v.paused || clipSeconds <= 0.0) return false;
    const double len = v.clip ? v.clip->length() : 0.0;
    v.time += clipSeconds;
    if (v.time < len) return false;
    if (loop && len > 0.0) {
      v.time = std::fmod(v.time, len);
      return false;
    }
    Finish(v);
    return true;
  }

  void AdvanceAll(double seconds) {
    for (size_t i = 0; i < sources.size();) {
      AudioSource* s = sources[i];
      const double dt = seconds * EffectivePitch(*s);
      Advance(s->main_, dt, s->loop);
      for (auto& v : s->oneShots_) Advance(v, dt, false);
      std::erase_if(s->oneShots_, [](const AudioVoice& v) { return !v.playing; });
      if (!s->main_.playing && s->oneShots_.empty()) {
        // Nothing left to place: drop it from the frame work until it plays again.
        s->registeredWith_ = nullptr;
        s->hasLastPosition_ = false;
        sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    const double shotDt = seconds * EffectivePitchAtPoint();
    for (auto& f : freeShots) Advance(f.voice, shotDt, false);
    std::erase_if(freeShots, [](const FreeShot& f) { return !f.voice.playing; });
  }

  void Mix(int frames, std::vector<float>* out) {
    if (!mixer || !mixer->loopback() || frames <= 0) return;
    std::vector<float> chunk;
    if (out) out->resize(static_cast<size_t>(frames) * 2);
    for (int done = 0; done < frames;) {
      const int n = std::min(kRenderChunk, frames - done);
      float* dst;
      if (out) {
        dst = out->data() + static_cast<size_t>(done) * 2;
      } else {
        chunk.resize(static_cast<size_t>(n) * 2);
        dst = chunk.data();
      }
      mixer->Render(dst, n);
      if (capture.isOpen() && !capture.Write(dst, static_cast<size_t>(n))) {
        Log::Error("audio: writing the capture {} failed; capture stopped", capture.path());
        capture.Close();
      }
      done += n;
    }
  }
};

AudioSystem::AudioSystem() : AudioSystem(Settings{}) {}

AudioSystem::AudioSystem(Settings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  std::string error;
  Device want = settings.device;
  if (want == Device::Auto && !settings.captureFile.empty()) want = Device::Loopback;
  if (want == Device::Auto || want == Device::Default) {
    impl_->mixer = OpenALMixer::OpenDefault(error);
    if (impl_->mixer) {
      device_ = Device::Default;
      Log::Info("audio: playing on \"{}\" at {} Hz", impl_->mixer->deviceName(), impl_->mixer->sampleRate());
    } else if (want == Device::Auto) {
      Log::Info("audio: {}; mixing into the loopback device instead", error);
      want = Device::Loopback;
    } else {
      Log::Warning("audio: {}; the game is silent", error);
    }
  }
  if (want == Device::Loopback) {
    impl_->mixer = OpenALMixer::OpenLoopback(settings.sampleRate, error);
    if (impl_->mixer) {
      device_ = Device::Loopback;
    } else {
      Log::Warning("audio: {}; the game is silent", error);
    }
  }
  if (!settings.captureFile.empty()) {
    if (!StartCapture(settings.captureFile, error)) Log::Error("audio: {}", error);
  }
}

AudioSystem::~AudioSystem() {
  StopCapture();
  // Sources outlive us only when the runtime is torn down oddly; leave them without mixer voices.
  for (AudioSource* s : impl_->sources) {
    impl_->Release(s->main_);
    for (auto& v : s->oneShots_) impl_->Release(v);
    s->registeredWith_ = nullptr;
  }
  impl_->sources.clear();
  for (auto& f : impl_->freeShots) impl_->Release(f.voice);
  impl_->freeShots.clear();
  if (impl_->mixer) {
    for (auto& d : impl_->draining) impl_->mixer->ReleaseVoice(d.voice);
    impl_->draining.clear();
    for (auto& [clip, b] : impl_->buffers) impl_->mixer->DeleteBuffer(b.id);
    impl_->buffers.clear();
  }
  impl_->mixer.reset();
}

AudioSystem& AudioSystem::Install(Runtime& runtime) { return Install(runtime, Settings{}); }

AudioSystem& AudioSystem::Install(Runtime& runtime, Settings settings) {
  if (AudioSystem* existing = runtime.GetSystem<AudioSystem>()) {
    Log::Warning("audio: the runtime already has an audio system; keeping it");
    return *existing;
  }
  return *runtime.AddSystem(std::make_unique<AudioSystem>(std::move(settings)));
}

AudioSystem* AudioSystem::Current() {
  Runtime* r = Runtime::TryCurrent();
  return r ? r->GetSystem<AudioSystem>() : nullptr;
}

int AudioSystem::sampleRate() const { return impl_->mixer ? impl_->mixer->sampleRate() : impl_->settings.sampleRate; }

bool AudioSystem::capturing() const { return impl_->capture.isOpen(); }

bool AudioSystem::StartCapture(const std::string& path, std::string& error) {
  if (device_ != Device::Loopback) {
    error = "capturing the mix needs the loopback device (Device::Loopback, or a capture file in the settings)";
    return false;
  }
  return impl_->capture.Open(path, 2, sampleRate(), WavWriter::Format::Float32, error);
}

void AudioSystem::StopCapture() {
  if (impl_->capture.isOpen() && !impl_->capture.Close())
    Log::Error("audio: the capture {} could not be finished", impl_->capture.path());
}

int AudioSystem::activeVoiceCount() const {
  int n = static_cast<int>(impl_->draining.size());
  for (const AudioSource* s : impl_->sources) {
    n += s->main_.mixerVoice ? 1 : 0;
    for (const auto& v : s->oneShots_) n += v.mixerVoice ? 1 : 0;
  }
  for (const auto& f : impl_->freeShots) n += f.voice.mixerVoice ? 1 : 0;
  return n;
}

std::vector<float> AudioSystem::RenderSamples(int frames) {
  std::vector<float> out;
  if (device_ != Device::Loopback || frames <= 0) return out;
  impl_->Sync(false, 0.f, volume, mute);
  impl_->Mix(frames, &out);
  impl_->AdvanceAll(static_cast<double>(frames) / sampleRate());
  impl_->Drain();
  return out;
}

void AudioSystem::EndOfFrame() {
  const TimeState& t = Time::state();
  impl_->Sync(true, t.deltaTime, volume, mute);
  if (device_ == Device::Loopback) {
    if (!impl_->settings.renderWithFrames) return;  // RenderSamples drives this device
    impl_->owedFrames += static_cast<double>(t.unscaledDeltaTime) * sampleRate();
    const int frames = static_cast<int>(impl_->owedFrames);
    impl_->owedFrames -= frames;
    impl_->Mix(frames, nullptr);
  }
  // The clock moves by the real delta on every device (the loopback mix carries the sub-sample rest),
  // so playback state is the same whichever device opened.
  impl_->AdvanceAll(t.unscaledDeltaTime);
  if (impl_->mixer) {
    impl_->Drain();
    impl_->SweepBuffers();
  }
}

// ---- used by AudioSource ----

void AudioSystem::Register(AudioSource& source) {
  if (source.registeredWith_ == this) return;
  if (source.registeredWith_) source.registeredWith_->Unregister(source);
  source.registeredWith_ = this;
  source.hasLastPosition_ = false;
  source.velocity_ = Vector3(0.f);
  impl_->sources.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  if (source.registeredWith_ != this) return;
  impl_->Release(source.main_);
  for (auto& v : source.oneShots_) impl_->Release(v);
  std::erase(impl_->sources, &source);
  source.registeredWith_ = nullptr;
  source.hasLastPosition_ = false;
}

void AudioSystem::StartVoice(AudioSource& source, AudioVoice& voice, bool loop) {
  Register(source);
  impl_->UpdateListener(false, 0.f);
  const float pitch = Impl::EffectivePitch(source);
  impl_->Start(voice, impl_->Params(voice, impl_->PlaceSource(source, voice), impl_->SourceGain(source), pitch, loop));
}

void AudioSystem::StopVoice(AudioVoice& voice) {
  impl_->Release(voice);
  voice.playing = false;
  voice.paused = false;
  voice.time = 0.0;
}

void AudioSystem::PauseVoice(AudioSource& source, AudioVoice& voice, bool paused) {
  voice.paused = paused;
  if (!voice.mixerVoice) return;
  const bool run = voice.playing && !paused && Impl::EffectivePitch(source) > 1e-4f;
  if (run != voice.mixerRunning) {
    if (run) impl_->mixer->Resume(voice.mixerVoice);
    else impl_->mixer->Pause(voice.mixerVoice);
    voice.mixerRunning = run;
  }
}

void AudioSystem::SeekVoice(AudioVoice& voice) {
  if (voice.mixerVoice) impl_->mixer->Seek(voice.mixerVoice, static_cast<float>(voice.time));
}

void AudioSystem::PlayAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume) {
  Impl::FreeShot f;
  f.voice.clip = std::move(clip);
  f.position = position;
  f.volume = std::max(0.f, volume);
  impl_->freeShots.push_back(std::move(f));
  Impl::FreeShot& shot = impl_->freeShots.back();
  impl_->UpdateListener(false, 0.f);
  impl_->Start(shot.voice, impl_->Params(shot.voice, impl_->PlaceShot(shot), shot.volume, Impl::EffectivePitchAtPoint(), false));
}

}  // namespace engine
