// Level props: the shuttle body's timing and turn, the random animation set that never picks the last
// entry, the child counter, the three-two-one countdown and the switch-on component.
#include <set>

#include "engine/animation/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/physics/Rigidbody.h"
#include "engine/math/Random.h"
#include "engine/scene/Find.h"
#include "game/levels/ChildCountHandler.h"
#include "game/levels/MoveRB.h"
#include "game/levels/RandomAnimationSelector.h"
#include "game/levels/threetwoone.h"
#include "support/Fixture.h"

namespace {

// Checks small stand-alone level parts without a game manager or a level around them: a body that
// shuttles between two points, a random choice of animation set, a timed countdown, and a child
// count. Build turns JSON into objects in the active scene, and each test then steps the runtime
// by hand and reads positions, active flags and component fields. Expected values follow from the
// step of 0.02 s.
class PropsTest : public crumple_test::RuntimeTest {
 protected:
  // Attaches the objects but runs no step, so a test's first Step is also the one in which they
  // start.
  void Build(const std::string& objects) {
    auto json = engine::Json::parse(R"({"objects": [)" + objects + "]}");
    for (auto& r : assets->BuildObjects(json, "props", runtime->activeScene()))
      engine::TreeBuilder::Attach(std::move(r), nullptr, runtime->activeScene());
  }
};

TEST_F(PropsTest, AShuttleFourUnitsLongAtTenReachesTheFarEndInFourTenthsAndTurnsBack) {
  // Both ways of moving the body have to follow the same path in the same number of steps.
  for (bool kinematic : {false, true}) {
    SCOPED_TRACE(kinematic);
    // Each pass needs a new runtime; otherwise the search by type below could return the shuttle
    // of the pass before.
    runtime.reset();
    SetUp();
    Build(std::string(R"({"name": "Track", "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [{"name": "Body",
      "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider"},
      {"type": "MoveRB", "StartPosition": [0, 1, 0], "EndPosition": [0, 1, 4], "Speed": 10, "UseRBMovePosition": )") +
          (kinematic ? "true" : "false") + "}]}]}");
    auto* shuttle = engine::FindObjectOfType<game::MoveRB>();
    Step();  // start (at the start point, in world space through the parent) and the first 0.2 units
    // The parent sits at x = 10 and is turned 90 degrees about y, which maps its z axis to world
    // x: the local end (0, 1, 4) becomes (14, 1, 0).
    EXPECT_TRUE(engine::Vec3::Equal(shuttle->GlobalEndPosition, {14, 1, 0}));
    EXPECT_NEAR(shuttle->transform().position().x, 10.2f, 1e-4f);
    // With the first step this makes 20 steps of 10 * 0.02 = 0.2 units, exactly the 4 units from x
    // = 10 to 14.
    for (int i = 0; i < 19; ++i) Step();  // 0.4 s in all
    EXPECT_NEAR(shuttle->transform().position().x, 14.f, 1e-4f);
    // The step after arrival both swaps the target and moves, so x is already 13.8 and no step is
    // lost at the turn.
    Step();
    EXPECT_TRUE(engine::Vec3::Equal(shuttle->TargetPosition, {10, 1, 0})) << "turned back at once";
    EXPECT_NEAR(shuttle->transform().position().x, 13.8f, 1e-3f);
  }
}

TEST_F(PropsTest, TheRandomAnimationSetNeverPicksTheLastEntry) {
  // A fixed seed makes the 200 draws below the same in each run.
  engine::Random::InitState(7);
  const std::string set = R"({"states": [{"name": "Idle"}]})";
  Build(R"({"name": "Walker", "components": [{"type": "Animator"}, {"type": "RandomAnimationSelector", "OverRiderController": [)" + set +
        "," + set + "," + set + R"(]}]}, {"name": "Single", "components": [{"type": "Animator"},
        {"type": "RandomAnimationSelector", "OverRiderController": [)" + set + "]}]}");
  auto* walker = engine::GameObject::Find("Walker");
  auto* picker = walker->GetComponent<game::RandomAnimationSelector>();
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    walker->SetActive(false);
    walker->SetActive(true);  // each enable draws again
    seen.insert(picker->lastIndex());
  }
  // Three sets have indices 0 to 2. Both lower ones turn up in the draws and 2 does not, because
  // the choice leaves out the last entry.
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
  EXPECT_EQ(walker->GetComponent<engine::Animator>()->controller, picker->OverRiderController[static_cast<size_t>(picker->lastIndex())]);
  Step();
  // A list of one has nothing before its last entry, and index 0 is still the result.
  EXPECT_EQ(engine::GameObject::Find("Single")->GetComponent<game::RandomAnimationSelector>()->lastIndex(), 0);
}

TEST_F(PropsTest, TheCountdownShowsItsFiguresThenTheGameAndRemovesItselfTheCounterCounts) {
  Build(R"({"name": "Start", "active": false},
      {"name": "HUD", "active": false, "components": [{"type": "ongameobject", "controller": {"ref": "Start"}}]},
      {"name": "Countdown", "children": [{"name": "Figures", "components": [
        {"type": "Animation", "clips": [{"name": "Count", "length": 3.2, "events": [{"time": 0.1, "name": "three"},
          {"time": 1.1, "name": "two"}, {"time": 2.1, "name": "One"}, {"time": 3.1, "name": "paren"}]}]},
        {"type": "threetwoone", "three_Text": {"ref": "Countdown/Figures/3"}, "two_text": {"ref": "Countdown/Figures/2"},
         "one_text": {"ref": "Countdown/Figures/1"}, "gamestrt": {"ref": "Start"}, "gameplaypanel": {"ref": "HUD"}}],
        "children": [{"name": "3", "active": false}, {"name": "2", "active": false}, {"name": "1", "active": false}]}]},
      {"name": "Parent", "components": [{"type": "ChildCountHandler"}], "children": [{"name": "a"}, {"name": "b", "active": false}]})");
  // Looks the figure up under Countdown on each call, so it can be used only until paren has
  // removed that object.
  auto figure = [](const char* n) { return engine::GameObject::Find("Countdown/Figures")->transform().Find(n)->gameObject().activeSelf(); };
  for (int i = 0; i < 10; ++i) Step();  // 0.2 s
  EXPECT_TRUE(figure("3"));
  EXPECT_FALSE(figure("2"));
  // 110 steps make 2.2 s, past the events at 1.1 and 2.1 s, so the figures 2 and 1 have both been
  // switched on.
  for (int i = 0; i < 100; ++i) Step();
  EXPECT_TRUE(figure("2") && figure("1"));
  // 170 steps make 3.4 s, past the last event at 3.1 s.
  for (int i = 0; i < 60; ++i) Step();
  EXPECT_EQ(engine::GameObject::Find("Countdown"), nullptr) << "paren removes the countdown";
  EXPECT_TRUE(engine::GameObject::Find("HUD")->activeSelf());
  // The HUD was switched on only by paren, so its own component gets a step to act.
  Step();
  EXPECT_TRUE(engine::GameObject::Find("Start")->activeSelf()) << "shown by paren, and by the HUD's ongameobject";
  // The inactive child b is counted too.
  EXPECT_EQ(engine::GameObject::Find("Parent")->GetComponent<game::ChildCountHandler>()->NumberOfChild(), 2);
}

}  // namespace
