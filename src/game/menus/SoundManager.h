#pragma once
// The game's interface and event sounds and its background music, and the two player switches that
// govern them: sound effects ("Sound") and music ("Music") in the persistent store, 1 = on (an absent
// key reads as on; any other value is off). Every menu and gameplay scene holds one (instanced from
// the template game/SoundManager); other scripts reach the last one created through Instance and never
// play these sounds themselves. Vehicle sounds are not its business.
//
// Each field is an audio source authored in the scene with its own clip; none is made by code. A play
// operation does nothing while effects are off; a missing source or clip logs an error naming the
// scene ("Button Sound Not Assigned in Main Menu Scene!!!!!") and the game goes on. The music is
// decided once when the component wakes, then only by the music switches and by the completion and
// failure sounds, which stop it for the rest of the scene. Turning effects off does not stop a sound
// already playing.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
}

namespace game {

class SoundManager : public engine::Component {
 public:
  /// The sound manager of the current scene: the last one created (null once it is destroyed).
  static engine::Ref<SoundManager> Instance;

  engine::Ref<engine::AudioSource> BGSound;            ///< background music (required)
  engine::Ref<engine::AudioSource> ButtonSound;        ///< click of every menu and panel button
  engine::Ref<engine::AudioSource> BombSound;
  engine::Ref<engine::AudioSource> PinSound;
  engine::Ref<engine::AudioSource> PinClinkSound;
  engine::Ref<engine::AudioSource> LevelCompleteSound;
  engine::Ref<engine::AudioSource> LevelFailSound;
  engine::Ref<engine::AudioSource> BeamSound;
  engine::Ref<engine::AudioSource> RockSound;
  engine::Ref<engine::AudioSource> GemsSound;
  engine::Ref<engine::AudioSource> LevelsRewardSound;  ///< bonus of every fifth level

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Starts the music when the "Music" switch is on, otherwise stops it.
  void CheckAudioStatus();
  static bool CanPlayMusic();
  static bool CanPlaySound();

  void Btn_MuteSound();    ///< effects off; no click
  void Btn_UnMuteSound();  ///< click (heard only if effects were on), then effects on
  void Btn_MuteMusic();
  void Btn_UnMuteMusic();  ///< click, music starts at once, then the switch is stored

  void PlayButtonSound();
  void PlayBombSound();
  void PlayPinSound();
  void PlayClinkSound();           ///< stops the pin sound first
  void PlayLevelCompleteSound();   ///< stops the music first
  void PlayLevelFailSound();       ///< stops the music first
  void PlayBeamSound();
  void PlayRockHitSound();
  void PlayLevelsRewardSound();
  void PlayGemsCollisionSound();

  /// Plays any effect source under the "Sound" switch (the in-level extras: the health-point loss, the
  /// countdown ticks). Null sources are ignored.
  static void PlayEffect(engine::AudioSource* source);

  static void Reflect(engine::Fields<SoundManager>& f);

 private:
  void Play(engine::AudioSource* source, engine::AudioSource* stopFirst, const char* missingSource,
            const char* missingClip);
  void StartMusic();
  void StopMusic();
  bool musicPending_ = false;  ///< the music source was not awake yet when the music was decided
};

}  // namespace game
