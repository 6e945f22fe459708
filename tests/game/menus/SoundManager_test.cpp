// The sound manager: the two stored switches (absent = on, only 1 is on), the click rules of the mute
// buttons, the music stopped by the end-of-level sounds, and a missing source that logs with the
// scene's name on every press and changes nothing else.
#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/menus/SoundManager.h"
#include "support/Fixture.h"

using engine::AudioSource;
using engine::PlayerPrefs;
using game::SoundManager;

namespace {

// Every test starts from an empty in-memory preference store and the shipped assets, so no switch
// written by one test reaches the next. The store is closed only after the base tear-down, so
// anything that still reads a preference while the runtime goes down finds one open.
class SoundManagerTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    PlayerPrefs::Use(engine::PrefsStore::InMemory());
  }
  void TearDown() override {
    RuntimeTest::TearDown();
    PlayerPrefs::Close();
  }
  std::string AssetRoot() const override { return CRUMPLE_SOURCE_ASSETS; }
  /// The game's own template (every source with its clip), or one without its button source.
  SoundManager* Make(bool withButton = true) {
    std::string error;
    engine::GameObject* t = assets->Template("game/SoundManager", error);
    EXPECT_TRUE(t) << error;
    auto* sm = engine::Instantiate(*t->GetComponent<SoundManager>());
    // Only the copy loses its source, and it does so before the step, so its first frame already
    // runs without it. The template stays whole.
    if (!withButton) sm->ButtonSound.reset();
    Step();
    return sm;
  }
};

TEST_F(SoundManagerTest, TheSwitchesReadOnWhenAbsentOrOneAndTheMusicFollowsThem) {
  struct Case {
    // 2 and -7 separate a comparison with 1 from a test for non-zero: both are stored, both are
    // non-zero, and both must read as off.
    int stored;  // -1: never written
    bool on;
  } cases[] = {{-1, true}, {1, true}, {0, false}, {2, false}, {-7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Both keys are removed on every pass, so the -1 case meets a really absent key and no later
    // case inherits the value before it.
    PlayerPrefs::DeleteKey("Music");
    PlayerPrefs::DeleteKey("Sound");
    if (c.stored != -1) {
      PlayerPrefs::SetInt("Music", c.stored);
      PlayerPrefs::SetInt("Sound", c.stored);
    }
    EXPECT_EQ(SoundManager::CanPlayMusic(), c.on);
    EXPECT_EQ(SoundManager::CanPlaySound(), c.on);
    SoundManager* sm = Make();
    EXPECT_EQ(SoundManager::Instance.get(), sm) << "the last one made";
    EXPECT_EQ(sm->BGSound->isPlaying(), c.on);
    sm->PlayButtonSound();
    EXPECT_EQ(sm->ButtonSound->isPlaying(), c.on);
    // Destroyed at once, not at the end of a frame, so the next pass makes its manager with no
    // older one still alive.
    engine::Object::DestroyImmediate(&sm->gameObject());
  }
}

TEST_F(SoundManagerTest, MuteButtonsClickOnlyWhenEffectsWereAlreadyOn) {
  SoundManager* sm = Make();
  sm->Btn_MuteSound();
  EXPECT_FALSE(sm->ButtonSound->isPlaying()) << "muting gives no click";
  // The default given to GetInt is the opposite of the expected value here and in the checks
  // below, so a key that was never written fails the check instead of passing by its default.
  EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
  sm->Btn_UnMuteSound();
  EXPECT_FALSE(sm->ButtonSound->isPlaying()) << "the click is asked while effects are still off";
  EXPECT_EQ(PlayerPrefs::GetInt("Sound", 0), 1);

  sm->Btn_MuteMusic();
  EXPECT_FALSE(sm->BGSound->isPlaying());
  EXPECT_EQ(PlayerPrefs::GetInt("Music", 1), 0);
  sm->Btn_UnMuteMusic();
  EXPECT_TRUE(sm->ButtonSound->isPlaying()) << "effects are on: unmuting the music clicks";
  EXPECT_TRUE(sm->BGSound->isPlaying()) << "and starts the music at once";
  EXPECT_EQ(PlayerPrefs::GetInt("Music", 0), 1);
}

TEST_F(SoundManagerTest, CompletionAndFailureStopTheMusicTheClinkStopsThePin) {
  SoundManager* sm = Make();
  ASSERT_TRUE(sm->BGSound->isPlaying());
  sm->PlayLevelCompleteSound();
  EXPECT_FALSE(sm->BGSound->isPlaying());
  EXPECT_TRUE(sm->LevelCompleteSound->isPlaying());
  sm->CheckAudioStatus();
  sm->PlayLevelFailSound();
  EXPECT_FALSE(sm->BGSound->isPlaying());
  EXPECT_TRUE(sm->LevelFailSound->isPlaying());
  // The pin sound is started first so that the clink has something to stop.
  sm->PlayPinSound();
  sm->PlayClinkSound();
  EXPECT_FALSE(sm->PinSound->isPlaying());
  EXPECT_TRUE(sm->PinClinkSound->isPlaying());
  sm->PlayLevelsRewardSound();
  sm->PlayBombSound();
  sm->PlayBeamSound();
  sm->PlayRockHitSound();
  sm->PlayGemsCollisionSound();
  // The five effects were started one after another with no frame between them, and all must still
  // be playing: unlike the clink, none of them cuts off another.
  for (AudioSource* s : {sm->LevelsRewardSound.get(), sm->BombSound.get(), sm->BeamSound.get(), sm->RockSound.get(),
                         sm->GemsSound.get()})
    EXPECT_TRUE(s->isPlaying()) << s->objectName();
}

TEST_F(SoundManagerTest, AMissingSourceLogsWithTheSceneNameOnEveryPressAndNothingElse) {
  // The scene is named before the manager is made because the expected messages carry that name.
  runtime->CreateScene("Main Menu");
  SoundManager* sm = Make(false);
  engine::LogCapture log;
  sm->PlayButtonSound();
  sm->PlayButtonSound();
  int errors = 0;
  for (const auto& r : log.records())
    if (r.level == engine::LogLevel::Error && r.message == "Button Sound Not Assigned in Main Menu Scene!!!!!") ++errors;
  // Two presses must give two errors, so the message is not held back after its first appearance.
  EXPECT_EQ(errors, 2);
  EXPECT_TRUE(sm->BGSound->isPlaying()) << "the scene goes on";

  // Here the source is present and only its clip is gone, which has a message of its own.
  sm->LevelsRewardSound->setClip(nullptr);
  sm->PlayLevelsRewardSound();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Levels Reward Sound Clip Not Assigned in Main Menu Scene!!!!!"));

  PlayerPrefs::SetInt("Sound", 0);
  // A second capture, because the first already holds the errors logged above and could not show
  // silence.
  engine::LogCapture quiet;
  sm->PlayButtonSound();
  EXPECT_TRUE(quiet.records().empty()) << "effects off: no message even with the source missing";
}

}  // namespace
