// Mission objects: checkpoints only in order with the arrow aimed at the next and then at the target,
// the arrow staying level, the parking countdown (4, 3, 2, 1, 0, reset on leaving, never without
// IsParked, one car counted once), the finish trigger's flag, level-state volumes and the playable area,
// and colliders without the player's tag passing through all of them.
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/scene/Find.h"
#include "game/levels/CheckPoint.h"
#include "game/levels/LevelScene.h"
#include "game/levels/ParkingPoint.h"

using crumple_test::LevelJson;
using crumple_test::TriggerJson;
using game::FailReason;

namespace {

// Drives a car, and a body without the player's tag, through gates, parking bays, finish triggers
// and the playable area's limit. Bodies are teleported, and the steps that follow let the triggers
// notice who entered or left. The triggers report to the game manager, so results are read from
// Run(), the countdown and the panels, while the arrow's target shows which gate comes next. Level
// roots are put together as JSON, and the parking and end-of-level tests call StartGame before the
// car arrives.
class MissionsTest : public crumple_test::LevelTest {
 protected:
  /// A box body without the player's tag, to drive through triggers.
  engine::GameObject* Stranger() {
    auto* g = engine::GameObject::Create("Stranger");
    auto* rb = g->AddComponent<engine::Rigidbody>();
    // Without gravity the body stays where it is put, and its starting height of 50 keeps it clear
    // of triggers near the ground.
    rb->setUseGravity(false);
    g->AddComponent<engine::BoxCollider>()->setSize({2, 1, 2});
    g->transform().setPosition({0, 50, 0});
    return g;
  }
  // Unlike Place, this runs a step itself, so the move has been simulated when it returns.
  void Move(engine::GameObject* g, engine::Vector3 p) {
    g->transform().setPosition(p);
    Step();
  }
};

// Four gates stand at z = 20, 40, 60 and 80 with only the first active, followed by the object the
// arrow ends on, tagged Target, at z = 100.
std::string Chain() {
  std::string gates;
  for (int i = 0; i < 4; ++i)
    gates += (i ? "," : "") +
             TriggerJson("Gate" + std::to_string(i + 1), "[0, 0, " + std::to_string(20 * (i + 1)) + "]", R"({"type": "CheckPoint"})",
                         i == 0 ? "" : R"(, "active": false)");
  return R"({"name": "Chain", "children": [)" + gates + R"(]}, {"name": "Goal", "tag": "Target", "position": [0, 8, 100]})";
}

TEST_F(MissionsTest, CheckpointsArePassedOnlyInOrderAndTheArrowLeadsToTheTarget) {
  // The car starts at z = -10, well short of the first gate, whose box is 4 deep and covers z = 18
  // to 22.
  Load(LevelJson("L1", "", Chain(), "[0, 0, -10]"));
  auto* arrow = game::Arrow::Instance.get();
  ASSERT_NE(arrow, nullptr);
  auto gateObject = [](int i) { return Obj("LevelManager/L1/Chain/Gate" + std::to_string(i)); };
  EXPECT_EQ(arrow->Target.get(), &gateObject(1)->transform()) << "the first gate at start";

  engine::GameObject* stranger = Stranger();
  Move(stranger, {0, 0, 20});
  EXPECT_TRUE(gateObject(1)->activeSelf()) << "a body without the tag passes through";
  Move(stranger, {0, 50, 0});

  Place({0, 0, 20});
  Step();
  // The second step gives gate 2, which has just been switched on, time to start; its start must
  // not turn the arrow elsewhere.
  Step();
  EXPECT_FALSE(gateObject(1)->activeSelf());
  EXPECT_TRUE(gateObject(2)->activeSelf());
  EXPECT_EQ(arrow->Target.get(), &gateObject(2)->transform()) << "aimed at the next, even after it started";
  // Gate 4 is made active out of turn: it still waits for gate 2 and 3.
  gateObject(4)->SetActive(true);
  Place({0, 0, 80});
  Steps(2);
  EXPECT_TRUE(gateObject(4)->activeSelf()) << "not passed before the gates ahead of it";
  for (int i = 2; i <= 4; ++i) {
    Place({0, 0, 20.f * static_cast<float>(i)});
    Steps(2);
    // Going back to z = 0 between gates makes each arrival a new entry. That matters for gate 4,
    // where the car has already stood once without passing it.
    Place({0, 0, 0});
    Steps(2);
  }
  EXPECT_FALSE(gateObject(4)->activeSelf());
  ASSERT_TRUE(arrow->Target);
  EXPECT_EQ(arrow->Target->gameObject().name(), "Goal") << "after the last gate: the object tagged Target";
  Steps(2);
  // The goal is 8 m up: the arrow turns about the vertical only.
  engine::Quaternion q = arrow->transform().rotation();
  // A turn about the vertical alone has no x or z part in its quaternion. The arrow is at height 3
  // and the goal at 8, so aiming straight at it would tilt the arrow and make one of them differ
  // from zero.
  EXPECT_NEAR(q.x, 0.f, 1e-6f);
  EXPECT_NEAR(q.z, 0.f, 1e-6f);
  EXPECT_EQ(Run().result, "") << "checkpoints alone never end the level";
}

TEST_F(MissionsTest, TheParkingCountdownRunsFromFiveAndStartsAgainWhenTheCarLeaves) {
  // The mesh and its material belong to the bay, and the trigger is its child; the colour checked
  // through ParentPoint is that of the parent's material.
  const std::string bay = R"({"name": "Bay", "position": [0, 0, 30], "components": [{"type": "MeshFilter", "mesh": {"primitive": "box",
      "size": [3, 0.02, 5]}}, {"type": "MeshRenderer", "materials": [{"color": [1, 1, 1, 1]}]}], "children": [)" +
                          TriggerJson("Trigger", "[0, 0, 0]", R"({"type": "ParkingPoint", "IsParked": true})") + "]}";
  Load(LevelJson("L1", "", bay));
  gm->StartGame();
  auto* point = engine::FindObjectOfType<game::ParkingPoint>();
  ASSERT_NE(point, nullptr);
  ASSERT_TRUE(point->ParentPoint);
  Place({0, 0, 30});
  Step();
  EXPECT_TRUE(Shown("UI/HUD/Countdown"));
  EXPECT_EQ(point->ParentPoint->color, engine::Color(0, 1, 0, 1)) << "pure green";
  Seconds(3.f);
  // Three seconds off five leave two. Counting each of the car's two colliders would use up six
  // and finish the level here.
  EXPECT_NEAR(gm->CountDownTimer, 2.f, 0.05f) << "once per step, though the car has two colliders";
  Place({0, 0, -10});
  Step();
  EXPECT_FALSE(Shown("UI/HUD/Countdown"));
  EXPECT_EQ(gm->CountDownTimer, 5.f);
  EXPECT_EQ(TextOf("UI/HUD/Countdown/Value")->text, "5");
  EXPECT_EQ(point->ParentPoint->color, engine::Color::white());
  Place({0, 0, 30});
  std::vector<std::string> shown;
  // Records a text only when it changes. The limit of 300 steps is six seconds, more than the five
  // the countdown needs, so a countdown that never ends still leaves the loop.
  for (int i = 0; i < 300 && Run().result.empty(); ++i) {
    Step();
    const std::string& t = TextOf("UI/HUD/Countdown/Value")->text;
    if (!t.empty() && (shown.empty() || shown.back() != t)) shown.push_back(t);
  }
  EXPECT_EQ(Run().result, "completed");
  // The run's time includes the first stay of 3 s, the two single steps for arriving and leaving,
  // and the full countdown: 3 + 0.04 + 5 = 8.04 s.
  EXPECT_NEAR(Run().timeTaken, 3.f + 0.02f * 2 + 5.f, 0.15f) << "about five seconds after the car came back";
  // The comparison below reads the first six entries, so a shorter list has to stop the test here.
  ASSERT_GE(shown.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6), (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}))
      << "5 while it starts again";
  EXPECT_FALSE(point->gameObject().activeSelf()) << "the bay switches off when it is done";
}

TEST_F(MissionsTest, ABayWithoutIsParkedTurnsGreenButNeverCompletes) {
  const std::string bay = R"({"name": "Bay", "position": [0, 0, 30], "components": [{"type": "MeshFilter", "mesh": {"primitive": "box",
      "size": [3, 0.02, 5]}}, {"type": "MeshRenderer", "materials": [{"color": [1, 1, 1, 1]}]}], "children": [)" +
                          TriggerJson("Trigger", "[0, 0, 0]", R"({"type": "ParkingPoint"})") + "]}";
  Load(LevelJson("L1", "", bay));
  gm->StartGame();
  Place({0, 0, 30});
  // Eight seconds is longer than the countdown, so a bay that counted would have completed by now;
  // the timer is still at its full 5.
  Seconds(8.f);
  EXPECT_TRUE(Shown("UI/HUD/Countdown"));
  EXPECT_EQ(Run().result, "");
  EXPECT_EQ(gm->CountDownTimer, 5.f);
}

TEST_F(MissionsTest, TriggersIgnoreTheUntaggedAndEndTheLevelAsAuthored) {
  struct Case {
    const char* component;
    const char* result;
    FailReason reason;
  } cases[] = {
      {R"({"type": "LevelStateHandler", "ActionToPerform": "LevelFail"})", "failed", FailReason::Trigger},
      {R"({"type": "LevelStateHandler", "ActionToPerform": "LevelComplete"})", "completed", FailReason::None},
      {R"({"type": "levelcomplete"})", "completed", FailReason::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    Fresh();
    Load(LevelJson("L1", "", TriggerJson("Volume", "[0, 0, 40]", c.component)));
    gm->StartGame();
    engine::GameObject* stranger = Stranger();
    Move(stranger, {0, 0, 40});
    // The untagged body is left inside the volume for more steps, so staying there is covered as
    // well as entering.
    Steps(3);
    EXPECT_EQ(Run().result, "") << "a collider with another tag passes through";
    Place({0, 0, 40});
    Steps(2);
    EXPECT_EQ(Run().result, c.result);
    EXPECT_EQ(Run().reason, c.reason);
    // A completion pays again whenever it is called, so counting both colliders would show 100
    // here and not 50.
    EXPECT_EQ(Run().coinsPaid, std::string(c.result) == "completed" ? 50 : 0) << "the car counts once, whatever its colliders";
  }
  // The finish sets game_complete: a failure after it changes nothing.
  gm->GameOver(FailReason::Timer);
  // This uses the gm of the last case in the table, which therefore has to be one that completes
  // through the finish trigger.
  EXPECT_EQ(Run().result, "completed");
  EXPECT_TRUE(gm->game_complete);
}

TEST_F(MissionsTest, LeavingThePlayableAreaFailsALevelOnce) {
  Load(LevelJson("L1", R"({"type": "PlayableArea", "Center": [0, 0, 0], "Size": [100, 50, 100], "MinY": -5})", ""));
  gm->StartGame();
  // One unit below MinY, with x and z at the centre, so only the lower limit is crossed.
  Place({0, -6, 0});
  Steps(2);
  EXPECT_EQ(Run().result, "failed");
  EXPECT_EQ(Run().reason, FailReason::OutOfBounds);
  Seconds(1.2f);
  EXPECT_TRUE(Shown("UI/Fail"));
  // Car() still finds the car while it is inactive; it hangs under the level's root and stops with
  // it.
  EXPECT_FALSE(Car()->isLive()) << "frozen with its level, not falling for ever";
}

}  // namespace
