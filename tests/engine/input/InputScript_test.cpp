// Drive timelines: values hold until changed, ramps, one-frame presses of buttons and keys, the end,
// and errors that name the file, the event and the field.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"

namespace {

// Fixture with a bare runtime and an input system that reads the shipped bindings. Scripts in
// these tests can therefore use only names from input.json, such as "Vertical" and "ChangeView".
class InputScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    input = engine::InputSystem::Install(runtime, std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", error, {false, false});
    ASSERT_NE(input, nullptr) << error;
  }
  // The process id and the test name keep the path unique between tests. Calls within one test
  // overwrite the same file, so each script must be loaded before the next is written.
  std::string Write(const std::string& json) {
    std::string path = ::testing::TempDir() + "/drive-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    std::ofstream(path) << json;
    return path;
  }
  engine::Runtime runtime;
  engine::InputSystem* input = nullptr;
};

// Plays a timeline of 2 s in frames of 0.1 s. The two events at 0.5 s also show that equal times
// are allowed; only going backwards is an error.
TEST_F(InputScriptTest, ValuesHoldRampAndPressForOneFrame) {
  std::string error;
  auto script = engine::InputScript::Load(Write(R"({"events": [
      {"time": 0, "axes": {"Vertical": 1}},
      {"time": 0.5, "axes": {"Horizontal": 1}, "ramp": 0.5},
      {"time": 0.5, "press": ["ChangeView"], "keys": ["N"]},
      {"time": 2, "end": true}]})"),
                                          *input, error);
  ASSERT_TRUE(script) << error;
  // Ownership of the script moves into Install(), so the test goes on with the returned reference.
  engine::InputScript& s = engine::InputScript::Install(runtime, std::move(script), *input);
  auto frame = [&] { runtime.Frame(0.1f); };
  frame();
  frame();
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), 1.f);
  for (int i = 0; i < 4; ++i) frame();  // t = 0.6: the press and the ramp start
  // An event at 0.5 s may land in this frame or the next, depending on how the float sums of 0.1
  // fall. The press is therefore sampled in both, and the button and the key must be down
  // together.
  bool pressedOnce = engine::Input::GetButtonDown("ChangeView") && engine::Input::GetKeyDown(engine::KeyCode::N);
  frame();
  EXPECT_TRUE(pressedOnce || (engine::Input::GetButtonDown("ChangeView") && engine::Input::GetKeyDown(engine::KeyCode::N)));
  // The ramp runs from 0.5 s to 1 s. At 0.6 s it stands at 0.2 and at 0.7 s at 0.4, so the wide
  // limits fit either frame.
  float mid = engine::Input::GetAxis("Horizontal");
  EXPECT_GT(mid, 0.05f);
  EXPECT_LT(mid, 0.95f) << "half-way up the ramp";
  // Eleven frames in all: the ramp has ended and the press is long over.
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_FALSE(engine::Input::GetButton("ChangeView")) << "a press lasts one frame";
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Horizontal"), 1.f);
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), 1.f) << "still held";
  EXPECT_FALSE(s.finished());
  // Brings the total to 23 frames, about 2.3 s, past the end event at 2 s.
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_TRUE(s.finished());
}

// Every script here is well-formed JSON with one fault. The expected text begins with the place of
// the fault, written as a path such as "events[0].axes.Throttle", except where the top level
// itself is wrong.
TEST_F(InputScriptTest, ErrorsNameTheFileTheEventAndTheField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"events": [{"time": 1, "axes": {"Throttle": 1}}]})", "events[0].axes.Throttle: no axis or button has this name"},
      {R"({"events": [{"time": 1, "axes": {"Vertical": 3}}]})", "events[0].axes.Vertical: expected a value from -1 to 1"},
      {R"({"events": [{"time": 2}, {"time": 1}]})", "events[1].time: events must be in time order"},
      {R"({"events": [{"time": 1, "keys": ["Hyper"]}]})", "events[0].keys: no key is named \"Hyper\""},
      {R"({"events": [{"time": 1, "steer": 1}]})", "events[0].steer: unknown key"},
      {R"({"events": [{"axes": {}}]})", "events[0]: an event needs a \"time\""},
      {R"([1, 2])", "expected an object with an \"events\" list"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::string path = Write(c.json);
    EXPECT_FALSE(engine::InputScript::Load(path, *input, error)) << c.json;
    // The file is checked apart from the fault, since its path differs from run to run.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "input: " << c.json << "\nerror: " << error;
  }
}

}  // namespace
