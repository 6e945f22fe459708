// Routines on a fixed clock: waits of each kind, stopping, suspension while inactive, ending with the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace {

// Starts coroutines on a component and checks in which frame, and at which point of it, each kind
// of wait resumes. Runner's routines leave their progress in log and counter, and its Update adds
// an entry as well, so the order relative to the frame's phases can be read off. The tests start a
// routine, advance by frames of 0.02 s, and then look at those two fields or at the returned
// handle.
class Runner : public engine::Component {
 public:
  std::vector<std::string> log;
  int counter = 0;

  engine::Routine Timed(float seconds) {
    log.push_back("begin");
    co_await engine::WaitForSeconds(seconds);
    // The time in this text is a float, so tests match the "after" prefix and not the whole
    // string.
    log.push_back("after " + std::to_string(engine::Time::time()));
  }
  engine::Routine Realtime(float seconds) {
    co_await engine::WaitForSecondsRealtime(seconds);
    log.push_back("real");
  }
  // Increments before it waits, so counter is 1 as soon as StartRoutine returns. It never finishes
  // by itself; it ends when stopped or with its owner.
  engine::Routine Counter() {
    for (;;) {
      ++counter;
      co_await engine::NextFrame{};
    }
  }
  engine::Routine Phases() {
    co_await engine::WaitForFixedUpdate{};
    log.push_back("fixed");
    co_await engine::WaitForEndOfFrame{};
    log.push_back("end of frame");
    // Phases does not change counter itself, so this wait ends only if something else, such as
    // Counter, runs alongside.
    co_await engine::WaitUntil([this] { return counter >= 3; });
    log.push_back("until");
  }
  engine::Routine Child() {
    co_await engine::WaitForSeconds(0.1f);
    log.push_back("child done");
  }
  engine::Routine Parent() {
    // Starts the child on the same component and waits on the handle that StartRoutine returns.
    co_await StartRoutine(Child());
    log.push_back("parent resumed");
  }
  engine::Routine Throws() {
    // Waits first so that the throw happens while a frame is running and not inside StartRoutine.
    co_await engine::NextFrame{};
    throw std::runtime_error("boom");
  }
  void Update() override { log.push_back("update"); }
};

class RoutineTest : public crumple_test::RuntimeTest {
 protected:
  Runner* MakeRunner() { return engine::GameObject::Create("R")->AddComponent<Runner>(); }
  static int Count(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    for (const auto& x : v) n += x == s;
    return n;
  }
};

TEST_F(RoutineTest, RunsToTheFirstWaitSynchronouslyAndWaitsScaledTime) {
  auto* r = MakeRunner();
  r->StartRoutine(r->Timed(0.1f));
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin"}));
  Steps(4);  // 0.08 s
  EXPECT_EQ(r->log.back(), "update");
  Step();  // 0.10 s
  // rfind with position 0 can match only at the start, so a result of 0 means that the entry
  // begins with "after".
  EXPECT_EQ(r->log.back().rfind("after", 0), 0u);

  // Half time scale: 0.1 s of game time takes 0.2 s of real time.
  r->log.clear();
  engine::Time::setTimeScale(0.5f);
  r->StartRoutine(r->Timed(0.1f));
  // At half scale a frame is worth 0.01 s, so nine frames give 0.09 s and the tenth reaches 0.10
  // s.
  Steps(9);
  EXPECT_EQ(Count(r->log, "begin"), 1);
  EXPECT_EQ(r->log.back(), "update");
  Step();
  EXPECT_EQ(r->log.back().rfind("after", 0), 0u);
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTimeScale) {
  auto* r = MakeRunner();
  engine::Time::setTimeScale(0.f);
  r->StartRoutine(r->Realtime(0.1f));
  // Four frames are 0.08 s of unscaled time and the fifth makes 0.10 s, although game time stands
  // still.
  Steps(4);
  EXPECT_EQ(Count(r->log, "real"), 0);
  Step();
  EXPECT_EQ(Count(r->log, "real"), 1);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrameAfterUpdate) {
  auto* r = MakeRunner();
  r->StartRoutine(r->Counter());
  EXPECT_EQ(r->counter, 1);
  Step();
  EXPECT_EQ(r->counter, 2);
  Steps(3);
  EXPECT_EQ(r->counter, 5);
}

TEST_F(RoutineTest, FixedEndOfFrameAndConditionWaits) {
  auto* r = MakeRunner();
  r->StartRoutine(r->Counter());
  r->StartRoutine(r->Phases());
  // Counter was 1 after its start and becomes 2 in this frame and 3 in the next, which is what the
  // last wait in Phases needs.
  Step();
  EXPECT_EQ(r->log, (std::vector<std::string>{"fixed", "update", "end of frame"}));
  Step();
  EXPECT_EQ(Count(r->log, "until"), 1) << "counter reached 3 this frame";
}

TEST_F(RoutineTest, StopOneOrAllAndAwaitAnother) {
  auto* r = MakeRunner();
  auto counter = r->StartRoutine(r->Counter());
  auto timed = r->StartRoutine(r->Timed(0.05f));
  EXPECT_TRUE(counter.running());
  // Takes effect at once: the handle reports false before another frame has run.
  r->StopRoutine(counter);
  EXPECT_FALSE(counter.running());
  Step();
  EXPECT_EQ(r->counter, 1);
  r->StopAllRoutines();
  // Timed had used 0.02 s of its 0.05 s; five more frames would have carried it well past the end
  // had it survived.
  Steps(5);
  EXPECT_EQ(Count(r->log, "begin"), 1);
  EXPECT_FALSE(timed.running());
  bool anyAfter = false;
  for (const auto& l : r->log) anyAfter |= l.rfind("after", 0) == 0;
  EXPECT_FALSE(anyAfter);

  r->log.clear();
  r->StartRoutine(r->Parent());
  Steps(5);
  EXPECT_EQ(Count(r->log, "child done"), 1);
  EXPECT_EQ(Count(r->log, "parent resumed"), 0) << "the parent resumes on the frame after the child ends";
  Step();
  EXPECT_EQ(Count(r->log, "parent resumed"), 1);
}

TEST_F(RoutineTest, SuspendedWhileInactiveAndTimedWaitsFreeze) {
  auto* r = MakeRunner();
  r->StartRoutine(r->Counter());
  r->StartRoutine(r->Timed(0.1f));
  Steps(2);  // 0.04 s of the wait used
  EXPECT_EQ(r->counter, 3);
  r->gameObject().SetActive(false);
  // Adds 0.4 s, far more than the 0.06 s still to wait, so a timer that kept running would show up
  // below.
  Steps(20);
  EXPECT_EQ(r->counter, 3);
  r->gameObject().SetActive(true);
  Steps(2);
  EXPECT_EQ(r->counter, 5) << "resumes where it was";
  bool anyAfter = false;
  for (const auto& l : r->log) anyAfter |= l.rfind("after", 0) == 0;
  EXPECT_FALSE(anyAfter) << "0.08 s of 0.1 s used";
  // The fifth active frame brings the total to 0.10 s; the inactive frames counted for nothing.
  Step();
  anyAfter = false;
  for (const auto& l : r->log) anyAfter |= l.rfind("after", 0) == 0;
  EXPECT_TRUE(anyAfter);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefusedAndRoutinesEndWithTheirOwner) {
  engine::LogCapture capture;
  auto* r = MakeRunner();
  r->gameObject().SetActive(false);
  EXPECT_FALSE(r->StartRoutine(r->Counter()));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "inactive"));
  r->gameObject().SetActive(true);
  auto h = r->StartRoutine(r->Counter());
  // Destroys the component alone. The handle may still be asked afterwards and reports that the
  // routine has ended.
  engine::Object::Destroy(r);
  Step();
  EXPECT_FALSE(h.running());
  Steps(2);  // nothing resumes on a freed owner
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
  engine::LogCapture capture;
  auto* r = MakeRunner();
  auto h = r->StartRoutine(r->Throws());
  // The exception stays inside the runtime: Step returns normally and the message goes to the log.
  Step();
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "boom"));
}

}  // namespace
