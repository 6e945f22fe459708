/*
 * Plays the scene's music and effects under two switches kept in PlayerPrefs. Awake publishes the
 * component as Instance and decides the music, and Start finishes that decision if the source was
 * not yet active. The named effects go through Play, which checks the switch, the source and the
 * clip before it makes a sound. The switches are read from the store at each use, so a change
 * applies from the next call.
 */
#include "game/menus/SoundManager.h"

#include "engine/assets/Serialize.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "game/menus/Constants.h"

namespace game {

engine::Ref<SoundManager> SoundManager::Instance;

namespace {
std::string ActiveSceneName() {
  // TryCurrent allows for having no runtime; the error messages then carry an empty scene name.
  engine::Runtime* rt = engine::Runtime::TryCurrent();
  return rt ? rt->activeScene().name() : std::string();
}
}  // namespace

void SoundManager::Reflect(engine::Fields<SoundManager>& f) {
  f("BGSound", &SoundManager::BGSound)("ButtonSound", &SoundManager::ButtonSound)("BombSound", &SoundManager::BombSound)(
      "PinSound", &SoundManager::PinSound)("PinClinkSound", &SoundManager::PinClinkSound)(
      "LevelCompleteSound", &SoundManager::LevelCompleteSound)("LevelFailSound", &SoundManager::LevelFailSound)(
      "BeamSound", &SoundManager::BeamSound)("RockSound", &SoundManager::RockSound)("GemsSound", &SoundManager::GemsSound)(
      "LevelsRewardSound", &SoundManager::LevelsRewardSound);
}

void SoundManager::Awake() {
  // The latest manager to wake takes over from the one before it.
  Instance = this;
  CheckAudioStatus();
}

void SoundManager::OnDestroy() {
  // If a newer manager woke before this one is destroyed, Instance already points to the newer one
  // and must be kept.
  if (Instance.get() == this) Instance.reset();
}

bool SoundManager::CanPlayMusic() { return engine::PlayerPrefs::GetInt(Constants::MusicKey, 1) == 1; }
bool SoundManager::CanPlaySound() { return engine::PlayerPrefs::GetInt(Constants::SoundKey, 1) == 1; }

void SoundManager::CheckAudioStatus() {
  if (CanPlayMusic()) StartMusic();
  else StopMusic();
}

// The music source is required in every scene with a sound manager; without one the music operations
// say so instead of failing.
void SoundManager::StartMusic() {
  engine::AudioSource* bg = BGSound.get();
  if (!bg) {
    engine::Log::Error("Background Music Not Assigned in {} Scene!!!!!", ActiveSceneName());
    return;
  }
  // Sources on child objects wake after this component: the music then starts before the first frame.
  if (!bg->isActiveAndEnabled()) {
    // Start picks this up, once the child sources have had their chance to wake.
    musicPending_ = true;
    return;
  }
  musicPending_ = false;
  bg->Play();
}

void SoundManager::Start() {
  if (!musicPending_) return;
  // Cleared whatever follows: if the source is still inactive now, the music waits for another
  // CheckAudioStatus or Btn_UnMuteMusic.
  musicPending_ = false;
  if (engine::AudioSource* bg = BGSound.get(); bg && bg->isActiveAndEnabled()) bg->Play();
}

void SoundManager::StopMusic() {
  // Drops a start that is still waiting, or a stop made between Awake and Start would be undone by
  // Start.
  musicPending_ = false;
  if (engine::AudioSource* bg = BGSound.get()) bg->Stop();
  else engine::Log::Error("Background Music Not Assigned in {} Scene!!!!!", ActiveSceneName());
}

// Only the stored value changes, which is why an effect already sounding runs to its end.
void SoundManager::Btn_MuteSound() { engine::PlayerPrefs::SetInt(Constants::SoundKey, 0); }

void SoundManager::Btn_UnMuteSound() {
  PlayButtonSound();  // while the old value holds: heard only if effects were already on
  engine::PlayerPrefs::SetInt(Constants::SoundKey, 1);
}

void SoundManager::Btn_MuteMusic() {
  engine::PlayerPrefs::SetInt(Constants::MusicKey, 0);
  StopMusic();
}

void SoundManager::Btn_UnMuteMusic() {
  PlayButtonSound();
  // StartMusic does not look at the switch, so it works although the stored value may still be
  // off.
  StartMusic();
  engine::PlayerPrefs::SetInt(Constants::MusicKey, 1);
}

// The two messages are beginnings of sentences that end in a space; the scene name and "
// Scene!!!!!" are added to them.
void SoundManager::Play(engine::AudioSource* source, engine::AudioSource* stopFirst, const char* missingSource,
                        const char* missingClip) {
  // Tested first, so a missing source or clip is not reported while effects are off.
  if (!CanPlaySound()) return;
  if (!source) {
    engine::Log::Error("{}{} Scene!!!!!", missingSource, ActiveSceneName());
    return;
  }
  if (!source->clip()) {
    engine::Log::Error("{}{} Scene!!!!!", missingClip, ActiveSceneName());
    return;
  }
  // Reached only when the new sound can play. With effects off or a clip missing, the level-end
  // sounds therefore leave the music running.
  if (stopFirst) stopFirst->Stop();
  source->Stop();  // from the beginning, also when it is still playing
  source->Play();
}

// The quiet counterpart of Play for sources owned by other scripts: a null source is skipped
// without an error, and the clip is not checked.
void SoundManager::PlayEffect(engine::AudioSource* source) {
  if (!source || !CanPlaySound()) return;
  source->Stop();
  source->Play();
}

void SoundManager::PlayButtonSound() {
  Play(ButtonSound.get(), nullptr, "Button Sound Not Assigned in ", "Button Sound Clip Not Assigned in ");
}
void SoundManager::PlayBombSound() {
  Play(BombSound.get(), nullptr, "Bomb Sound Not Assigned in ", "Bomb Sound Clip Not Assigned in ");
}
void SoundManager::PlayPinSound() {
  Play(PinSound.get(), nullptr, "Pin Sound Not Assigned in ", "Pin Sound Clip Not Assigned in ");
}
void SoundManager::PlayClinkSound() {
  // The pin sound is cut off so that the clink does not overlap it.
  Play(PinClinkSound.get(), PinSound.get(), "Pin Clink Sound Not Assigned in ", "Pin Clink Sound Clip Not Assigned in ");
}
void SoundManager::PlayLevelCompleteSound() {
  // The music is passed as the source to stop and nothing here restarts it. Its stored switch is
  // untouched, so the next scene's manager decides afresh.
  Play(LevelCompleteSound.get(), BGSound.get(), "Level Complete Sound Not Assigned in ",
       "Level Complete Sound Clip Not Assigned in ");
}
void SoundManager::PlayLevelFailSound() {
  Play(LevelFailSound.get(), BGSound.get(), "Level Fail Sound Not Assigned in ", "Level Fail Sound Clip Not Assigned in ");
}
void SoundManager::PlayBeamSound() {
  Play(BeamSound.get(), nullptr, "Beam Sound Not Assigned in ", "Beam Sound Clip Not Assigned in ");
}
void SoundManager::PlayRockHitSound() {
  Play(RockSound.get(), nullptr, "Rock Sound Not Assigned in ", "Rock Sound Clip Not Assigned in ");
}
void SoundManager::PlayLevelsRewardSound() {
  Play(LevelsRewardSound.get(), nullptr, "Levels Reward Sound Not Assigned in ", "Levels Reward Sound Clip Not Assigned in ");
}
void SoundManager::PlayGemsCollisionSound() {
  Play(GemsSound.get(), nullptr, "Gems Collision Sound Not Assigned in ", "Gems Collision Sound Clip Not Assigned in ");
}

}  // namespace game
