/*
 * Plays clips through an OpenAL device, either the system's default output or a loopback device
 * whose mix is pulled by Render. Both factories end in Init, which takes over the open device,
 * creates the context and looks up optional extensions. A clip then becomes a buffer, AcquireVoice
 * hands out a source, Start binds the two, and ReleaseVoice puts the source on a free list for
 * reuse. AL calls act on the current context, so methods that make them call MakeCurrent first. Id
 * 0 stands for no buffer or no voice.
 */
#include "engine/audio/OpenALMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include <fmt/format.h>

namespace engine {

namespace {

// The pointers stay null when the library lacks the extension; OpenLoopback tests them before use.
struct LoopbackApi {
  LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
  LPALCISRENDERFORMATSUPPORTEDSOFT supported = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

const LoopbackApi& Loopback() {
  // Looked up once, on the first call. A null device is enough for the query, so this works before
  // anything is open.
  static const LoopbackApi api = [] {
    LoopbackApi a;
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      a.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      a.supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
          alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
      a.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    }
    return a;
  }();
  return api;
}

struct DeferApi {
  LPALDEFERUPDATESSOFT defer = nullptr;
  LPALPROCESSUPDATESSOFT process = nullptr;
};

// Needs a current context (extension functions are looked up through it).
const DeferApi& Defer() {
  // Resolved once per process: the first caller is Init, right after MakeCurrent, and later mixers
  // reuse what it found.
  static const DeferApi api = [] {
    DeferApi a;
    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
      a.defer = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
      a.process = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
    }
    return a;
  }();
  return api;
}

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

std::unique_ptr<OpenALMixer> OpenALMixer::OpenDefault(std::string& error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no audio output device could be opened";
    return nullptr;
  }
  std::unique_ptr<OpenALMixer> m(new OpenALMixer());
  // An empty attribute list: the device picks its own rate, which is read back below.
  const ALCint attributes[] = {0};
  // Init closes the device itself when it fails, so it must not be closed again here.
  if (!m->Init(device, attributes, error)) return nullptr;
  ALCint rate = 0;
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  m->sampleRate_ = rate > 0 ? rate : 44100;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  m->deviceName_ = name ? name : "default";
  return m;
}

std::unique_ptr<OpenALMixer> OpenALMixer::OpenLoopback(int sampleRate, std::string& error) {
  const LoopbackApi& api = Loopback();
  // Only these two are required; without the format query, an unsupported format shows up as a
  // failed context in Init.
  if (!api.open || !api.render) {
    error = "the OpenAL library has no loopback device (ALC_SOFT_loopback)";
    return nullptr;
  }
  ALCdevice* device = api.open(nullptr);
  if (!device) {
    error = "the loopback device could not be opened";
    return nullptr;
  }
  if (api.supported && !api.supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    // No mixer owns the device yet, so this path has to close it.
    alcCloseDevice(device);
    error = fmt::format("the loopback device cannot mix stereo float at {} Hz", sampleRate);
    return nullptr;
  }
  std::unique_ptr<OpenALMixer> m(new OpenALMixer());
  m->loopback_ = true;
  m->sampleRate_ = sampleRate;
  m->deviceName_ = "loopback";
  // Key and value pairs ended by 0. A loopback device has no hardware format to fall back on, so
  // channels, sample type and rate are all spelled out.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,  ALC_FORMAT_TYPE_SOFT,    ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            sampleRate,       ALC_HRTF_SOFT,           ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,        0};
  if (!m->Init(device, attributes, error)) return nullptr;
  return m;
}

// Takes ownership of the device. On failure it closes it and leaves context_ null, which turns the
// destructor into a no-op.
bool OpenALMixer::Init(void* device, const int* attributes, std::string& error) {
  device_ = device;
  ALCcontext* ctx = alcCreateContext(Dev(device), attributes);
  if (!ctx) {
    error = fmt::format("OpenAL could not create a context (error 0x{:x})", alcGetError(Dev(device)));
    alcCloseDevice(Dev(device));
    device_ = nullptr;
    return false;
  }
  context_ = ctx;
  // Has to come before the calls below: the distance model is context state, and the AL extensions
  // are looked up through the current context.
  MakeCurrent();
  // Distance attenuation is the audio system's (it blends 2D and 3D); OpenAL only pans and shifts.
  alDistanceModel(AL_NONE);
  deferUpdates_ = Defer().defer && Defer().process;
  if (alIsExtensionPresent("AL_SOFT_gain_clamp_ex")) alGetFloatv(AL_GAIN_LIMIT_SOFT, &maxGain_);
  // Without the extension maxGain_ keeps its initial 1; with it, a reported limit of 16 would be
  // cut to 4.
  maxGain_ = std::clamp(maxGain_, 1.f, 4.f);
  return true;
}

OpenALMixer::~OpenALMixer() {
  if (!context_) return;
  MakeCurrent();
  for (uint32_t v : freeVoices_) {
    ALuint s = v;
    alDeleteSources(1, &s);
  }
  // Order matters: the pooled sources go while their context is current, the context is released
  // before it is destroyed, and the device closes last.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Ctx(context_));
  alcCloseDevice(Dev(device_));
}

void OpenALMixer::MakeCurrent() const {
  // The current context is shared by the whole process, so another mixer may have replaced it
  // since the last call.
  if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

uint32_t OpenALMixer::CreateBuffer(const AudioClip& clip) {
  MakeCurrent();
  if ((clip.channels != 1 && clip.channels != 2) || clip.frequency <= 0 || clip.samples.empty()) return 0;
  // Clears any stale error, so that the check below reports on alGenBuffers alone.
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = clip.channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
  // The size is in bytes: 44100 stereo frames are 88200 floats, hence 352800 bytes.
  alBufferData(b, format, clip.samples.data(), static_cast<ALsizei>(clip.samples.size() * sizeof(float)), clip.frequency);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return 0;
  }
  return b;
}

void OpenALMixer::DeleteBuffer(uint32_t buffer) {
  MakeCurrent();
  ALuint b = buffer;
  alDeleteBuffers(1, &b);
}

uint32_t OpenALMixer::AcquireVoice() {
  MakeCurrent();
  // A pooled source keeps its old parameters; Start overwrites them through Set before playing.
  if (!freeVoices_.empty()) {
    uint32_t v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
  }
  alGetError();
  ALuint s = 0;
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  // OpenAL caps a source's gain at 1 by default, so a gain of 2 would be heard as 1. Set once per
  // source, since pooled ones keep it.
  alSourcef(s, AL_MAX_GAIN, maxGain_);
  return s;
}

void OpenALMixer::ReleaseVoice(uint32_t voice) {
  if (!voice) return;
  MakeCurrent();
  // Stop first: OpenAL refuses to change the buffer of a playing or paused source. Detaching it
  // then matters because a buffer still attached to a source cannot be deleted.
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  freeVoices_.push_back(voice);
}

void OpenALMixer::Set(uint32_t voice, const VoiceParams& p) {
  if (!voice) return;
  MakeCurrent();
  alSourcef(voice, AL_GAIN, p.gain);
  // OpenAL accepts only positive pitches, so 0 or less becomes 0.001.
  alSourcef(voice, AL_PITCH, std::max(p.pitch, 1e-3f));
  alSource3f(voice, AL_POSITION, p.position.x, p.position.y, p.position.z);
  alSource3f(voice, AL_VELOCITY, p.velocity.x, p.velocity.y, p.velocity.z);
  alSourcef(voice, AL_SOURCE_RADIUS, p.radius);
  alSourcei(voice, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
}

void OpenALMixer::Start(uint32_t voice, uint32_t buffer, float offsetSeconds, const VoiceParams& p) {
  if (!voice) return;
  MakeCurrent();
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
  // Applied before alSourcePlay, so the first mixed samples already have the right gain and
  // position.
  Set(voice, p);
  // On a source that is not playing, the offset is kept and takes effect when play begins.
  if (offsetSeconds > 0.f) alSourcef(voice, AL_SEC_OFFSET, offsetSeconds);
  alSourcePlay(voice);
}

void OpenALMixer::Pause(uint32_t voice) {
  if (!voice) return;
  MakeCurrent();
  alSourcePause(voice);
}

void OpenALMixer::Resume(uint32_t voice) {
  if (!voice) return;
  MakeCurrent();
  ALint state = 0;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  // alSourcePlay restarts a playing or finished source from the beginning, so only a paused one
  // may get it.
  if (state == AL_PAUSED) alSourcePlay(voice);
}

void OpenALMixer::Seek(uint32_t voice, float seconds) {
  if (!voice) return;
  MakeCurrent();
  alSourcef(voice, AL_SEC_OFFSET, std::max(0.f, seconds));
}

bool OpenALMixer::Sounding(uint32_t voice) const {
  if (!voice) return false;
  MakeCurrent();
  ALint state = 0;
  alGetSourcei(voice, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

void OpenALMixer::SetMasterGain(float gain) {
  MakeCurrent();
  alListenerf(AL_GAIN, std::max(0.f, gain));
}

void OpenALMixer::BeginUpdate() {
  // Without the extension both calls do nothing and changes apply as they are made.
  if (!deferUpdates_) return;
  MakeCurrent();
  Defer().defer();
}

void OpenALMixer::EndUpdate() {
  if (!deferUpdates_) return;
  MakeCurrent();
  Defer().process();
}

void OpenALMixer::Render(float* out, int frames) {
  // Returns with `out` untouched, so a caller that needs silence here must fill it itself.
  if (!loopback_ || frames <= 0) return;
  MakeCurrent();
  Loopback().render(Dev(device_), out, frames);
}

}  // namespace engine
