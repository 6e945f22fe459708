#pragma once
// A sound emitter on a game object. It plays its own clip (Play/Stop/Pause, optionally looped) and any
// number of one-shots on top (PlayOneShot), all placed at the object's position for the active
// AudioListener. The mix settings below are plain fields: the audio system reads them at the end of
// every frame (and before every RenderSamples), so setting `volume` or `pitch` each Update is cheap.
//
// Spatial blend: 0 is a 2D sound (no panning, no distance attenuation: music, interface); 1 is fully
// 3D (panned, attenuated, Doppler-shifted); values between fade from one to the other. Stereo clips
// are never panned (their channels go to the speakers as they are) but are attenuated like mono ones.
//
// Time scale: unless `ignoreTimeScale` is set, a source plays at pitch × Time.timeScale, so slow
// motion lowers game sounds with the game and a time scale of 0 holds them; music and interface
// sources set ignoreTimeScale.
//
// Disabling the component or deactivating its object stops everything it plays; playOnAwake starts
// the clip again on every enable (as engines of this kind do). Without an AudioSystem in the runtime
// nothing is heard and playback does not advance (isPlaying stays as Play/Stop left it).

#include <memory>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSystem;

enum class AudioRolloffMode {
  Logarithmic,  ///< gain = minDistance / distance, held at its maxDistance value beyond it
  Linear,       ///< 1 within minDistance, falling linearly to 0 at maxDistance
};

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  float volume = 1.f;          ///< [0, 1]
  float pitch = 1.f;           ///< playback rate, >= 0 (2 plays an octave up and twice as fast)
  bool loop = false;
  bool playOnAwake = true;     ///< Play() on every enable (when a clip is set)
  float spatialBlend = 0.f;    ///< 0 = 2D ... 1 = 3D
  float minDistance = 1.f;     ///< metres within which a 3D sound is at full volume (> 0)
  float maxDistance = 500.f;   ///< metres where attenuation stops (logarithmic) or reaches 0 (linear)
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float dopplerLevel = 1.f;    ///< 0 turns the Doppler shift off; 1 is physical
  bool mute = false;           ///< silences the source; playback goes on
  bool ignoreTimeScale = false;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  /// Changing the clip of a playing source stops it (a new Play starts the new clip).
  void setClip(std::shared_ptr<AudioClip> clip);

  /// True while the clip or a one-shot plays (false while paused).
  bool isPlaying() const;
  /// Seconds into the clip (0 when stopped). Setting it while stopped sets where Play starts.
  float time() const;
  void setTime(float seconds);

  /// Starts the clip from the beginning (or from a time set while stopped); resumes a paused clip.
  /// Refused, with a warning, on a disabled source or an inactive object; does nothing without a clip.
  void Play();
  /// Stops the clip and every one-shot; time returns to 0.
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `clip` once over whatever plays, at volume × volumeScale; does not touch `clip()`.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.f);

  /// Plays `clip` once at a world position as a fully 3D sound (minDistance 1, maxDistance 500),
  /// attached to no object: it keeps playing whatever happens to the caller. Uses the current
  /// runtime's AudioSystem (nothing happens without one).
  static void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, const Vector3& position, float volume = 1.f);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool ReceivesFrameCalls() const override { return false; }
  void HashState(StateHasher& h) const override;

  static void Reflect(Fields<AudioSource>& f);

 private:
  friend class AudioSystem;
  AudioSystem* System() const;

  std::shared_ptr<AudioClip> clip_;
  AudioVoice main_;
  std::vector<AudioVoice> oneShots_;
  // Kept by the audio system between frames.
  AudioSystem* registeredWith_ = nullptr;
  Vector3 lastPosition_{0.f};
  Vector3 velocity_{0.f};
  bool hasLastPosition_ = false;
};

}  // namespace engine
