// A drive's "click" taps a button through the input system and the UI's hit-testing: a visible button
// is pressed exactly once; a missing, inactive, ambiguous, covered or non-interactable one ends the run
// with an error that names it and the time; "wait" retries until the button appears.
#include <fstream>

#include <unistd.h>

#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Each test writes a small JSON timeline to a temporary file, loads it with InputScript and steps
// the runtime at 60 frames a second, so the taps run through the same InputSystem and UISystem
// that SetUp installs. The buttons are laid out so that each way a click can fail has its own
// target.
class ScriptedClickTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    std::string error;
    input = InputSystem::Install(*runtime, std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", error, {false, false});
    ASSERT_NE(input, nullptr) << error;
    input->SetScreenSize(1280, 720);
    Screen::SetSize(1280, 720);
    ui::UISystem::Install(*runtime);
    // `extra` lands between the name and the components, so it must be whole JSON members with a
    // trailing comma, such as `"active": false,`.
    auto button = [](const char* name, int x, const char* extra = "") {
      return std::string(R"({"name": ")") + name + R"(", )" + extra + R"( "components": [
        {"type": "RectTransform", "anchoredPosition": [)" + std::to_string(x) + R"(, 0], "sizeDelta": [200, 100]},
        {"type": "Image"}, {"type": "Button"}]})";
    };
    // Later siblings lie on top. Cover spans x -450 to -150 and hides all of Under (-400 to -200),
    // but stops short of Go, whose right edge is at -500. The two Twins share a name and differ
    // only in their path.
    auto json = Json::parse(crumple_test::CanvasJson(
        button("Go", -600) + "," + button("Under", -300) + "," + button("Hidden", 0, R"("active": false,)") + "," +
        button("Twin", 300) + "," + R"({"name": "Panel", "components": [{"type": "RectTransform"}], "children": [)" +
        button("Twin", 600) + "]}," + button("Locked", -600, "") +
        R"(, {"name": "Cover", "components": [{"type": "RectTransform", "anchoredPosition": [-300, 0], "sizeDelta": [300, 300]},
             {"type": "Image"}]})"));
    for (auto& r : assets->BuildObjects(json, "clicks", runtime->activeScene()))
      TreeBuilder::Attach(std::move(r), nullptr, runtime->activeScene());
    GameObject* locked = GameObject::Find("Locked");
    // Locked is built at Go's position and would cover it; moved up by 250 it spans y 200 to 300,
    // clear of Go's -50 to 50.
    locked->GetComponent<ui::RectTransform>()->setAnchoredPosition({-600, 250});
    locked->GetComponent<ui::Button>()->interactable = false;
    // Only these two buttons record their clicks; a tap on another button leaves `clicks`
    // unchanged.
    for (const char* name : {"Go", "Under"})
      GameObject::Find(name)->GetComponent<ui::Button>()->onClick.Add([this, name] { clicks.push_back(name); });
  }
  /// Runs a timeline to its end (or its failure); returns the error, empty when it ran through.
  std::string Run(const std::string& events, int frames = 90) {
    // The process id keeps test processes running side by side from overwriting each other's file.
    std::string path = ::testing::TempDir() + "/click-" + std::to_string(::getpid()) + ".json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(path) << R"({"events": [)" << events << "]}";
    std::string error;
    auto loaded = InputScript::Load(path, *input, error);
    EXPECT_TRUE(loaded) << error;
    if (!loaded) return error;
    InputScript& s = InputScript::Install(*runtime, std::move(loaded), *input);
    // The default 90 frames cover 1.5 s; a timeline that needs longer must pass a larger count.
    for (int i = 0; i < frames && !s.finished(); ++i) Step(1.f / 60.f);
    return s.error();
  }
  InputSystem* input = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ScriptedClickTest, AVisibleButtonIsTappedOnce) {
  // The path picks one of the two Twins, where the bare name would be refused as ambiguous.
  EXPECT_EQ(Run(R"({"time": 0.1, "click": "Go"}, {"time": 0.5, "click": "Canvas/Panel/Twin"}, {"time": 1, "end": true})"), "");
  EXPECT_EQ(clicks, std::vector<std::string>{"Go"});
}

TEST_F(ScriptedClickTest, WhatCannotBeTappedEndsTheRunNamingItAndTheTime) {
  struct Case {
    const char* events;
    // A part of the error text, not the whole message.
    const char* expected;
  } cases[] = {
      {R"({"time": 0.25, "click": "Nowhere"})", "(0.25 s, now 0.25 s): click: \"Nowhere\" is the name of no object"},
      {R"({"time": 0.1, "click": "Hidden"})", "\"Hidden\" is inactive (Canvas/Hidden)"},
      {R"({"time": 0.1, "click": "Twin"})", "names 2 active objects (Canvas/Twin, Canvas/Panel/Twin); give a path"},
      {R"({"time": 0.1, "click": "Under"})", "\"Under\" (Canvas/Under) is covered by \"Canvas/Cover\""},
      {R"({"time": 0.1, "click": "Locked"})", "(Canvas/Locked) is not interactable"},
      {R"({"time": 0.1, "click": "Cover"})", "(Canvas/Cover) has no button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    std::string error = Run(c.events);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("click-"), std::string::npos) << "names the file";
    // Ends this case's script before the next Run installs another in the same runtime.
    runtime->GetSystem<InputScript>()->Finish();
  }
  EXPECT_TRUE(clicks.empty()) << "nothing under a cover is pressed";
}

TEST_F(ScriptedClickTest, WaitRetriesUntilTheButtonAppears) {
  // Reached through its parent's transform, while the object is still inactive.
  Transform* t = GameObject::Find("Canvas")->transform().Find("Hidden");
  ASSERT_NE(t, nullptr);
  GameObject* hidden = &t->gameObject();
  int pressed = 0;
  hidden->GetComponent<ui::Button>()->onClick.Add([&] { ++pressed; });
  std::string path = ::testing::TempDir() + "/click-wait-" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << R"({"events": [{"time": 0.1, "click": "Hidden", "wait": 1}, {"time": 2, "end": true}]})";
  std::string error;
  auto loaded = InputScript::Load(path, *input, error);
  ASSERT_TRUE(loaded) << error;
  InputScript& s = InputScript::Install(*runtime, std::move(loaded), *input);
  for (int i = 0; i < 30; ++i) Step(1.f / 60.f);  // 0.5 s: not there yet, still waiting
  EXPECT_EQ(pressed, 0);
  EXPECT_FALSE(s.failed());
  hidden->SetActive(true);
  // Ten more frames bring the clock to about 0.67 s, well inside the wait, which lasts until 1.1
  // s.
  for (int i = 0; i < 10; ++i) Step(1.f / 60.f);
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(s.failed()) << s.error();

  // The wait runs out after about 18 frames, so 60 are enough to see the failure.
  EXPECT_NE(Run(R"({"time": 0, "click": "Nowhere", "wait": 0.3})", 60).find("(waited 0.30 s)"), std::string::npos);
}

TEST_F(ScriptedClickTest, APopUpThatOpensAsTheFingerGoesDownTakesTheTapAndTheClickSaysSo) {
  std::string path = ::testing::TempDir() + "/click-race-" + std::to_string(::getpid()) + ".json";
  std::ofstream(path) << R"({"events": [{"time": 0.1, "click": "Go"}, {"time": 2, "end": true}]})";
  std::string error;
  auto loaded = InputScript::Load(path, *input, error);
  ASSERT_TRUE(loaded) << error;
  InputScript& s = InputScript::Install(*runtime, std::move(loaded), *input);
  GameObject* cover = GameObject::Find("Cover");
  // Six frames make 0.1 s and the seventh leaves room for rounding. The cover has to move while
  // the finger is still down, so a larger count could let the tap finish first.
  for (int i = 0; i < 7; ++i) Step(1.f / 60.f);  // the finger goes down at 0.1 s
  cover->GetComponent<ui::RectTransform>()->setAnchoredPosition({-600, 0});  // a pop-up over "Go"
  for (int i = 0; i < 10 && !s.finished(); ++i) Step(1.f / 60.f);
  EXPECT_TRUE(clicks.empty());
  EXPECT_NE(s.error().find("\"Go\" was tapped but did not take the tap"), std::string::npos) << s.error();
}

TEST_F(ScriptedClickTest, AClickWithoutANameOrAStrayWaitIsRefusedAtLoad) {
  // In turn: a click that is not a string, a wait with no click to belong to, and a negative wait.
  for (const char* bad : {R"({"time": 0, "click": 3})", R"({"time": 0, "wait": 2})", R"({"time": 0, "click": "Go", "wait": -1})"}) {
    std::string path = ::testing::TempDir() + "/click-bad-" + std::to_string(::getpid()) + ".json";
    std::ofstream(path) << R"({"events": [)" << bad << "]}";
    std::string error;
    EXPECT_FALSE(InputScript::Load(path, *input, error)) << bad;
    // The message gives the index of the faulty event, which is 0 as each file holds just one.
    EXPECT_NE(error.find("events[0]"), std::string::npos) << error;
  }
}

}  // namespace
