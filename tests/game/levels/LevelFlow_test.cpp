// One run of a level: the timer's display and its failure at 0.9 s or less, the health points of mode 1,
// the reward and the unlock rules, the bonus panel every fifth level, next level and test mode, and
// pausing (the level freezes, nothing is placed or copied again).
#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Find.h"
#include "game/levels/InstatantiateLevels.h"
#include "game/levels/TimeManager.h"
#include "game/levels/LevelScene.h"

using crumple_test::LevelJson;
using engine::PlayerPrefs;
using game::Constants;
using game::FailReason;

namespace {

// Plays single runs of small levels written as JSON and checks the timer, health, rewards,
// unlocking, level order and pausing. Mode, level and stored counts are set first, Load then
// builds the scene and takes its game manager, and StartGame sets the level running. Time moves
// only in steps of 0.02 s, and outcomes are read from Run(), the panel texts and the preference
// store. Tests with several cases call Fresh before each new scene, which also puts mode and level
// back to their defaults.
class LevelFlowTest : public crumple_test::LevelTest {};

TEST_F(LevelFlowTest, TheTimerShowsMinutesAndSecondsAndFailsAtNineTenthsOfASecond) {
  Load(LevelJson("L1", R"({"type": "TimeManager", "TotalSeconds": 61})", ""));
  auto* timer = engine::FindObjectOfType<game::TimeManager>();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(TextOf("UI/HUD/Timer")->text, "01 : 01") << "shown at start, not yet running";
  Seconds(2.f);
  EXPECT_FLOAT_EQ(timer->TotalSeconds, 61.f) << "nothing runs before the start button";
  gm->StartGame();
  Step();
  // Fractions are dropped, not rounded: 60.98 s gives one whole minute and 0 seconds.
  EXPECT_EQ(TextOf("UI/HUD/Timer")->text, "01 : 00") << "60.98 s left after the first frame";
  // Writing the field moves the clock at once; the next step takes 0.02 s, and 65.28 s reads as 01
  // : 05.
  timer->TotalSeconds = 65.3f;
  Step();
  EXPECT_EQ(TextOf("UI/HUD/Timer")->text, "01 : 05");
  timer->TotalSeconds = 1.0f;
  Steps(4);  // 0.92 s left: still running
  EXPECT_EQ(Run().result, "");
  EXPECT_EQ(TextOf("UI/HUD/Timer")->text, "00 : 00") << "the display already reads zero";
  Steps(3);  // 0.90 s, and one more for the float rounding of the steps: the level fails
  EXPECT_EQ(Run().result, "failed");
  EXPECT_EQ(Run().reason, FailReason::Timer);
  EXPECT_FALSE(Shown("UI/Controls")) << "the touch controls go when the level ends";
  Step();
  EXPECT_EQ(engine::FindObjectOfType<game::TimeManager>(), nullptr) << "a timer that failed its level removes itself";
  // The fixture sets PanelDelay to 1, so 1.1 s, or 55 steps, is just long enough for the fail
  // panel to replace the HUD.
  Seconds(1.1f);
  EXPECT_TRUE(Shown("UI/Fail"));
  EXPECT_FALSE(Shown("UI/HUD"));
  EXPECT_EQ(TextOf("UI/Fail/Reason")->text, "Time is up!");
}

TEST_F(LevelFlowTest, ATimerStartingAtNineTenthsFailsInItsFirstFrameAndNoTimerMeansNoLimit) {
  Load(LevelJson("L1", R"({"type": "TimeManager", "TotalSeconds": 0.9})", "") + "," + LevelJson("L2", "", ""));
  gm->StartGame();
  // One step leaves 0.88 s, already under the limit of 0.9.
  Step();
  EXPECT_EQ(Run().reason, FailReason::Timer);

  Fresh();
  // Has to follow Fresh, which sets the level back to 0, and come before Load, which starts the
  // level chosen here.
  Constants::CurrentLevel = 1;
  // The first level's timer would fail within the 3 s below if it ran, so an empty result also
  // shows that a level that was not chosen stays idle.
  Load(LevelJson("L1", R"({"type": "TimeManager", "TotalSeconds": 0.5})", "") + "," + LevelJson("L2", "", ""));
  // Capture begins after Load, so only messages from StartGame onwards are counted.
  engine::LogCapture log;
  gm->StartGame();  // SetTimer(true) on a level without a timer: nothing happens, nothing is reported
  Seconds(3.f);
  EXPECT_EQ(Run().result, "");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(LevelFlowTest, TheFourthCollisionFailsInModeOneAndNoneCostsHealthInModeTwo) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Fresh();
    // Fresh resets the mode to 1, so the case's mode is set after it and before the scene starts.
    Constants::CurrentMode = mode;
    Load(LevelJson("L1", "", ""));
    gm->StartGame();
    auto* counter = Car()->GetComponent<game::CarCollider>();
    std::vector<std::string> played;
    for (int hit = 1; hit <= 4; ++hit) {
      // The handler is called directly with an empty collision, so the count depends on the number
      // of calls and not on real contacts.
      counter->OnCollisionEnter(engine::Collision{});
      // Each hit adds the icons that are playing at that moment. A clip lasts 0.2 s and the wait
      // is 0.3 s, so an icon is not recorded a second time at the next hit.
      for (const char* icon : {"HP1", "HP2", "HP3"})
        if (Obj(std::string("UI/HUD/") + icon)->GetComponent<engine::Animation>()->isPlaying())
          played.push_back(icon);
      Seconds(0.3f);  // the icon's clip has ended before the next hit
      if (hit < 4) {
        EXPECT_EQ(Run().result, "") << "hit " << hit;
      }
    }
    if (mode == 1) {
      EXPECT_EQ(played, (std::vector<std::string>{"HP3", "HP2", "HP1"})) << "icons 3, 2 and 1, then the failure";
      // Health goes 3, 2, 1, 0 over the first three hits without failing; the fourth finds it at 0
      // and ends the level.
      EXPECT_EQ(counter->CurrentHealth, 0);
      EXPECT_EQ(Run().result, "failed");
      EXPECT_EQ(Run().reason, FailReason::Health);
    } else {
      EXPECT_TRUE(played.empty());
      EXPECT_EQ(counter->CurrentHealth, 3);
      EXPECT_EQ(Run().result, "");
    }
  }
}

TEST_F(LevelFlowTest, CompletionPaysEveryTimeAndUnlocksByTheRules) {
  struct Case {
    // The level is one-based, and unlockedBefore is the stored count of the case's own mode. A
    // completed level that lies within the count raises it by one: level 1 with 3 unlocked gives
    // 4, while level 4 with 1 unlocked leaves 1.
    int mode, level, unlockedBefore;
    // Only the figure for the case's own mode is compared. The other mode's count is checked
    // against the value it is seeded with below, 1 for mode 1 and 3 for mode 2.
    int mode1After, mode2After;
    bool bonus;
  } cases[] = {
      {1, 3, 3, 4, 1, false},   // the newest unlocked level opens the next
      {1, 1, 3, 4, 1, false},   // an earlier one raises the count as well
      {2, 3, 3, 3, 4, false},   // mode 2 touches only its own count
      {1, 4, 1, 1, 1, false},   // a level beyond the count opens nothing
      {1, 5, 5, 6, 1, true},    // every fifth level: the bonus panel
      {2, 10, 10, 3, 11, true},
      {1, 15, 20, 21, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level);
    Fresh();
    PlayerPrefs::SetInt(Constants::Mode1UnlockedLevels, c.mode == 1 ? c.unlockedBefore : 1);
    PlayerPrefs::SetInt(Constants::Mode2UnlockedLevels, c.mode == 2 ? c.unlockedBefore : 3);
    PlayerPrefs::SetInt(Constants::CoinsKey, 120);
    Constants::CurrentMode = c.mode;
    Constants::CurrentLevel = c.level - 1;
    std::string levels;
    // Builds as many roots as the level's number, so the chosen index exists and is the last:
    // level 15 makes L1 to L15 and plays index 14.
    for (int i = 0; i < c.level; ++i) levels += (i ? "," : "") + LevelJson("L" + std::to_string(i + 1), "", "");
    Load(levels);
    gm->StartGame();
    gm->LevelComplete();
    EXPECT_EQ(PlayerPrefs::GetInt(Constants::Mode1UnlockedLevels, 1), c.mode == 1 ? c.mode1After : 1);
    EXPECT_EQ(PlayerPrefs::GetInt(Constants::Mode2UnlockedLevels, 1), c.mode == 2 ? c.mode2After : 3);
    EXPECT_EQ(PlayerPrefs::GetInt(Constants::CoinsKey, 0), 170);
    EXPECT_EQ(TextOf("UI/Complete/Reward")->text, "50");
    EXPECT_EQ(TextOf("UI/Complete/Before")->text, "120");
    EXPECT_EQ(TextOf("UI/Complete/After")->text, "170");
    EXPECT_EQ(Obj("UI/Complete/Bonus")->activeSelf(), c.bonus);
    gm->LevelComplete();  // nothing stops a second call: it pays again
    EXPECT_EQ(PlayerPrefs::GetInt(Constants::CoinsKey, 0), 220);
    // The run adds up its payments, 50 for each of the two calls.
    EXPECT_EQ(Run().coinsPaid, 100);
  }
}

TEST_F(LevelFlowTest, NextLevelMovesOnReturnsToSelectionAfterTheLastAndHoldsInTestMode) {
  // Mode 1 plays in the scene of this name, so it has to exist before NextLevel asks for it.
  runtime->CreateScene("Gameplay1");
  Load(LevelJson("L1", "", "") + "," + LevelJson("L2", "", ""));
  gm->NextLevel();
  EXPECT_EQ(Constants::CurrentLevel, 1);
  EXPECT_EQ(Constants::SceneToLoad, "Gameplay1");
  // No step runs between the two calls, so both act on the same gm; from index 1 of two levels
  // there is nothing further, and the index is kept.
  gm->NextLevel();
  EXPECT_EQ(Constants::CurrentLevel, 1) << "there is no level 3";
  EXPECT_EQ(Constants::SceneToLoad, "Level Selection");

  // Test mode: the level manager plays its test level whatever was chosen, and next leaves it alone.
  Fresh();
  runtime->CreateScene("Gameplay2");
  // Fresh leaves SceneToLoad alone, so without this line it would still hold "Level Selection"
  // from the first half, and the last check could not show that NextLevel left it untouched.
  Constants::SceneToLoad = "Main Menu";
  Constants::CurrentLevel = 0;
  std::string levels = LevelJson("A", "", "") + "," + LevelJson("B", "", "") + "," + LevelJson("C", "", "");
  Load(levels, "", R"(, "TestLevel": true, "TestLevelNumber": 3)");
  // TestLevelNumber is one-based: 3 replaces the chosen index 0 with 2.
  EXPECT_EQ(Constants::CurrentLevel, 2);
  EXPECT_TRUE(Obj("LevelManager/C")->activeSelf()) << "the third root";
  gm->NextLevel();
  EXPECT_EQ(Constants::CurrentLevel, 2);
  EXPECT_EQ(Constants::SceneToLoad, "Main Menu");
}

TEST_F(LevelFlowTest, PauseFreezesTheLevelAndResumeNeitherPlacesTheCarAgainNorCopiesTheTemplate) {
  Load(LevelJson("L1", R"({"type": "TimeManager", "TotalSeconds": 30})",
                 R"({"name": "Place", "components": [{"type": "InstatantiateLevels", "LevelPrefab": {"prefab": "levels/Block"}}]})",
                 "[5, 0, 7]"));
  gm->StartGame();
  Seconds(1.f);
  engine::GameObject* root = &engine::GameObject::Find("LevelManager")->transform().GetChild(0)->gameObject();
  ASSERT_TRUE(root->activeSelf());
  ASSERT_EQ(Car()->transform().parent()->gameObject().name(), "Spawn");
  // The spawn point is at (5, 0, 7), so once the car has moved away a second placement on resume
  // would show as a changed position.
  Place({12, 0, 30});
  const engine::Vector3 parkedAt = Car()->transform().position();
  auto* timer = engine::FindObjectOfType<game::TimeManager>();
  const float left = timer->TotalSeconds;
  gm->btnPause();
  EXPECT_FALSE(root->activeSelf());
  EXPECT_TRUE(Shown("UI/Pause"));
  const double clock = engine::Time::state().time;
  // Pausing switches off the level's root instead of stopping time. The timer and the car sit
  // under that root and so stand still while these 100 steps run.
  Seconds(2.f);
  EXPECT_GT(engine::Time::state().time, clock + 1.9) << "the engine's clock runs on";
  EXPECT_FALSE(Car()->isLive());
  gm->btnResume();
  Step();
  EXPECT_TRUE(root->activeSelf());
  EXPECT_FALSE(Shown("UI/Pause"));
  EXPECT_TRUE(engine::Vec3::Equal(Car()->transform().position(), parkedAt)) << "not placed again";
  // Only the single step after resuming is charged, 0.02 s; the two paused seconds are not.
  EXPECT_NEAR(timer->TotalSeconds, left - 0.02f, 1e-4f) << "the timer went on from where it stopped";
  auto* place = engine::FindObjectOfType<game::InstatantiateLevels>();
  EXPECT_EQ(place->transform().childCount(), 1) << "one copy of the template";
  EXPECT_EQ(place->LevelPrefab.get(), &place->transform().GetChild(0)->gameObject()) << "the field now names the copy";
}

}  // namespace
