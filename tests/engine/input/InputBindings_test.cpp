// input.json: the shipped bindings define every name the game reads, and broken files are refused with
// a message naming the file, the entry and what is wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/input/InputBindings.h"

namespace {

using engine::InputBindings;
using Json = nlohmann::json;

// Checks the real input.json in the source assets against lists kept by hand here. A name that the
// game starts to read has to be added to the matching list, or its absence from the file goes
// unnoticed.
TEST(InputBindings, ShippedFileDefinesEveryNameTheGameReads) {
  InputBindings b;
  std::string error;
  ASSERT_TRUE(InputBindings::LoadFile(std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", b, error)) << error;
  for (const char* axis : {"Vertical", "Horizontal", "Pitch"}) {
    // IndexOf() gives -1 for an unknown name. The assertion must come before the cast, which would
    // turn -1 into a huge index.
    int i = b.IndexOf(axis);
    ASSERT_GE(i, 0) << axis;
    const auto& d = b.entries()[static_cast<size_t>(i)];
    EXPECT_FALSE(d.isButton) << axis;
    // An axis with keys on one side only could never be steered back by keyboard, so both sides
    // are required. One gamepad axis is enough, since a stick covers both directions.
    EXPECT_FALSE(d.positive.keys.empty() || d.negative.keys.empty()) << axis << " needs keys both ways";
    EXPECT_FALSE(d.positive.gamepadAxes.empty()) << axis << " needs a gamepad axis";
  }
  for (const char* button : {"HandBrake", "Boost", "NextGear", "PrevGear", "ConnectTrailer", "ResetCar", "ChangeView",
                             "SwitchLights", "LeftTurn", "RightTurn", "AlarmTurn"}) {
    int i = b.IndexOf(button);
    ASSERT_GE(i, 0) << button;
    const auto& d = b.entries()[static_cast<size_t>(i)];
    EXPECT_TRUE(d.isButton) << button;
    EXPECT_FALSE(d.positive.keys.empty()) << button << " needs a key";
    EXPECT_FALSE(d.positive.gamepadButtons.empty()) << button << " needs a gamepad button";
  }
}

// Reads one axis and one button that set nearly every field. The names "uparrow" and "dpaddown"
// are in lower case on purpose: key and gamepad names match whatever their case.
TEST(InputBindings, ReadsSourcesAndTuning) {
  Json j = Json::parse(R"({
    "axes": [ { "name": "Vertical",
                "positive": { "keys": ["uparrow", "W"], "mouseButtons": [1], "gamepadAxes": ["RightTrigger"] },
                "negative": { "keys": ["DownArrow"], "gamepadButtons": ["dpaddown"] },
                "sensitivity": 5, "gravity": 0, "dead": 0.1, "snap": true, "invert": true } ],
    "buttons": [ { "name": "Boost", "keys": ["LeftShift"], "gamepadAxes": ["LeftTrigger"], "pressPoint": 0.8 } ] })");
  InputBindings b;
  std::string error;
  ASSERT_TRUE(InputBindings::Parse(j, "input.json", b, error)) << error;
  const auto& v = b.entries()[static_cast<size_t>(b.IndexOf("Vertical"))];
  // Mouse buttons have no list of their own: button 1 becomes KeyCode::Mouse1, placed after the
  // keys. The comparison covers the order too.
  EXPECT_EQ(v.positive.keys, (std::vector{engine::KeyCode::UpArrow, engine::KeyCode::W, engine::KeyCode::Mouse1}));
  EXPECT_EQ(v.positive.gamepadAxes, std::vector{engine::GamepadAxis::RightTrigger});
  EXPECT_EQ(v.negative.gamepadButtons, std::vector{engine::GamepadButton::DPadDown});
  EXPECT_FLOAT_EQ(v.sensitivity, 5.f);
  // A gravity of 0 is legal and must not be replaced by a default. A sensitivity of 0 is refused,
  // as the bad files below show.
  EXPECT_FLOAT_EQ(v.gravity, 0.f);
  EXPECT_FLOAT_EQ(v.dead, 0.1f);
  EXPECT_TRUE(v.snap);
  EXPECT_TRUE(v.invert);
  const auto& boost = b.entries()[static_cast<size_t>(b.IndexOf("Boost"))];
  EXPECT_TRUE(boost.isButton);
  EXPECT_FLOAT_EQ(boost.pressPoint, 0.8f);
  // Sensitivity is a rate per second: at 100, a frame of 10 ms already covers the whole way from 0
  // to 1.
  EXPECT_GT(boost.sensitivity, 100.f) << "buttons default to an instant ramp";
  EXPECT_EQ(b.IndexOf("boost"), -1) << "axis names are exact";
}

// Each case holds one fault in otherwise valid JSON, so Json::parse() succeeds and the refusal
// comes from InputBindings::Parse().
TEST(InputBindings, BadFilesNameTheFileTheEntryAndTheFault) {
  struct Case {
    const char* json;
    // Fragments are looked for one by one, so the wording between them may change without breaking
    // the test.
    std::vector<const char*> expected;  // parts the message must hold
  };
  // The faults run from unknown names, through wrong types, unknown fields and values out of
  // range, to duplicates. An entry without a name can only be reported by its place, hence
  // "axes[0]".
  const Case cases[] = {
      {R"({"axes": [{"name": "Vertical", "positive": {"keys": ["UpArow"]}}]})",
       {"input.json: axis \"Vertical\": positive.keys: unknown key \"UpArow\"", "did you mean \"UpArrow\""}},
      {R"({"buttons": [{"name": "HandBrake", "gamepadButtons": ["Cross"]}]})",
       {"button \"HandBrake\"", "unknown gamepad button \"Cross\""}},
      {R"({"axes": [{"name": "Pitch", "negative": {"gamepadAxes": ["LeftZ"]}}]})",
       {"axis \"Pitch\"", "negative.gamepadAxes: unknown gamepad axis \"LeftZ\""}},
      {R"({"buttons": [{"name": "Fire", "mouseButtons": [7]}]})", {"button \"Fire\"", "mouseButtons[0]", "7"}},
      {R"({"buttons": [{"name": "Fire", "keys": "Space"}]})", {"button \"Fire\"", "keys: must be a list"}},
      {R"({"buttons": [{"name": "Fire", "key": ["Space"]}]})", {"button \"Fire\"", "unknown field \"key\"", "\"keys\""}},
      {R"({"axes": [{"name": "H", "dead": 1.5}]})", {"axis \"H\"", "dead", "1.5"}},
      {R"({"axes": [{"name": "H", "sensitivity": 0}]})", {"axis \"H\"", "sensitivity"}},
      {R"({"axes": [{"name": "H", "snap": "yes"}]})", {"axis \"H\"", "snap: must be true or false"}},
      {R"({"axes": [{"name": "H"}, {"name": "H"}]})", {"axis \"H\"", "defined twice"}},
      {R"({"axes": [{"positive": {}}]})", {"input.json: axes[0]", "\"name\""}},
      {R"({"axis": []})", {"input.json", "unknown field \"axis\""}},
  };
  for (const Case& c : cases) {
    // New for each case, so neither bindings nor a message carry over from the one before.
    InputBindings b;
    std::string error;
    EXPECT_FALSE(InputBindings::Parse(Json::parse(c.json), "input.json", b, error)) << c.json;
    for (const char* part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error << "\n  lacks: " << part;
  }
}

// Covers the two failures that come before any entry is looked at: text that does not parse and a
// file that cannot be opened. Both messages start from the path passed in, not from a fixed
// "input.json".
TEST(InputBindings, MalformedJsonAndMissingFileNameThePath) {
  const std::string path = testing::TempDir() + "/broken_input.json";
  // The text stops after a comma inside an object. The temporary stream is closed by the end of
  // the statement, so LoadFile() sees all of it.
  std::ofstream(path) << R"({"axes": [ {"name": "Vertical", )";
  InputBindings b;
  std::string error;
  EXPECT_FALSE(InputBindings::LoadFile(path, b, error));
  EXPECT_NE(error.find(path + ": not valid JSON"), std::string::npos) << error;
  // Nothing writes this path. The same error string is passed again, so the new message must reach
  // it even though it already holds text.
  EXPECT_FALSE(InputBindings::LoadFile(path + ".missing", b, error));
  EXPECT_NE(error.find(".missing: cannot be read"), std::string::npos) << error;
}

}  // namespace
