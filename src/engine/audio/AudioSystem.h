#pragma once
// The sound of a Runtime, on OpenAL Soft. At the end of every frame it places the playing sources and
// the active listener from their transforms (velocities from how far they moved in the frame's game
// time, for Doppler), hands the mixer that frame's volumes and pitches, and advances playback by the
// frame's real delta.
//
// Devices: Auto opens the system's default output; when none opens (no sound card) it falls back to
// the loopback device. The loopback device mixes only when asked: with renderWithFrames it renders
// exactly the frame's real delta at the end of each frame (so playback follows the fed clock and a
// headless run repeats exactly), and RenderSamples renders on demand (tests, tools). The mix of a
// loopback device can be captured to a WAV file. CI runs with ALSOFT_DRIVERS=null, under which the
// default device opens and plays silently at real-time pace; headless runs should ask for Loopback.
//
// Playback state (isPlaying, time) is kept by the engine and advanced by the mixed time, the same on
// every device; without a device (None, or when even the loopback device fails) it still advances
// and nothing is heard.

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace engine {

class AudioSource;
class AudioListener;
struct AudioVoice;

class AudioSystem final : public System {
 public:
  enum class Device {
    Auto,      ///< the default device, else the loopback device
    Default,   ///< the default device, else no sound
    Loopback,  ///< mix only when told: every frame (renderWithFrames) and RenderSamples
    None,      ///< no device: playback advances, nothing is heard
  };
  struct Settings {
    Device device = Device::Auto;
    int sampleRate = 44100;          ///< of the loopback device (the default device picks its own)
    bool renderWithFrames = true;    ///< loopback: render each frame's real delta at its end
    std::string captureFile;         ///< loopback: write the mix here (32-bit float stereo WAV); Auto
                                     ///< then opens the loopback device
  };

  AudioSystem();
  explicit AudioSystem(Settings settings);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  /// Adds an audio system to the runtime (one per runtime).
  static AudioSystem& Install(Runtime& runtime);
  static AudioSystem& Install(Runtime& runtime, Settings settings);
  /// The current runtime's audio system, or null.
  static AudioSystem* Current();

  /// The device that opened: Default, Loopback or None.
  Device device() const { return device_; }
  /// Output samples per second per channel.
  int sampleRate() const;

  float volume = 1.f;  ///< master gain of everything, [0, 1]
  bool mute = false;   ///< silences everything; playback goes on

  /// Loopback only: places the sources as they are now, mixes `frames` stereo frames, advances
  /// playback by frames / sampleRate and returns the samples interleaved (left, right). Also goes to
  /// the capture file. Empty on any other device.
  std::vector<float> RenderSamples(int frames);
  /// Starts writing the loopback mix to a WAV file. False (with `error`) on another device or when the
  /// file cannot be created.
  bool StartCapture(const std::string& path, std::string& error);
  /// Finishes the capture file (also done when the system goes).
  void StopCapture();
  bool capturing() const;

  /// Voices the mixer is playing now (sources and one-shots), for the developer overlay and tests.
  int activeVoiceCount() const;

  void EndOfFrame() override;

 private:
  friend class AudioSource;
  struct Impl;

  // Used by AudioSource.
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void StartVoice(AudioSource& source, AudioVoice& voice, bool loop);
  void StopVoice(AudioVoice& voice);
  void PauseVoice(AudioSource& source, AudioVoice& voice, bool paused);
  void SeekVoice(AudioVoice& voice);
  void PlayAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume);

  Device device_ = Device::None;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
