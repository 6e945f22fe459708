#pragma once
// The OpenAL Soft device behind AudioSystem (engine-internal: gameplay code never includes this).
// Ids are plain integers so that no OpenAL type leaves OpenALMixer.cpp. All positions and velocities
// given here are already in the listener's frame and OpenAL's axes (x right, y up, -z forward); the
// listener itself sits at the origin, still, facing -z.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

namespace engine {

class OpenALMixer {
 public:
  struct VoiceParams {
    float gain = 1.f;      ///< linear; distance attenuation already applied
    float pitch = 1.f;     ///< > 0 (a pitch of 0 is a pause, handled by the caller)
    Vector3 position{0.f, 0.f, -1.f};
    Vector3 velocity{0.f};
    float radius = 0.f;    ///< spread: 0 a point, far above |position| all around the listener
    bool loop = false;
  };

  ~OpenALMixer();
  OpenALMixer(const OpenALMixer&) = delete;
  OpenALMixer& operator=(const OpenALMixer&) = delete;

  /// The system's default output device. Null with `error` when none opens (no sound card).
  static std::unique_ptr<OpenALMixer> OpenDefault(std::string& error);
  /// A loopback device that mixes only when Render is called: stereo 32-bit float at `sampleRate`,
  /// no HRTF and no output limiter, so that what it renders is exact and repeatable.
  static std::unique_ptr<OpenALMixer> OpenLoopback(int sampleRate, std::string& error);

  bool loopback() const { return loopback_; }
  int sampleRate() const { return sampleRate_; }
  const std::string& deviceName() const { return deviceName_; }

  /// Uploads a clip (mono or stereo float). 0 when the device refuses it.
  uint32_t CreateBuffer(const AudioClip& clip);
  void DeleteBuffer(uint32_t buffer);

  /// A voice from the pool or a new one; 0 when the device has no more.
  uint32_t AcquireVoice();
  /// Stops the voice, detaches its buffer and returns it to the pool.
  void ReleaseVoice(uint32_t voice);
  void Start(uint32_t voice, uint32_t buffer, float offsetSeconds, const VoiceParams& p);
  void Set(uint32_t voice, const VoiceParams& p);
  void Pause(uint32_t voice);
  void Resume(uint32_t voice);
  void Seek(uint32_t voice, float seconds);
  /// Playing or paused (a voice that reached its end on its own reports false).
  bool Sounding(uint32_t voice) const;

  void SetMasterGain(float gain);
  /// Holds parameter changes until EndUpdate so that one frame's changes are heard together.
  void BeginUpdate();
  void EndUpdate();

  /// Loopback only: mixes `frames` stereo frames into `out` (2 × frames floats).
  void Render(float* out, int frames);

 private:
  OpenALMixer() = default;
  bool Init(void* device, const int* attributes, std::string& error);
  void MakeCurrent() const;

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  bool loopback_ = false;
  bool deferUpdates_ = false;
  int sampleRate_ = 44100;
  std::string deviceName_;
  std::vector<uint32_t> freeVoices_;
  float maxGain_ = 1.f;
};

}  // namespace engine
