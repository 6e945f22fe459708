// Clips from data on a fixed clock: keyframed poses, switches, wrap modes, events; the animator's
// parameter-driven states.
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Serialize.h"
#include "engine/render/Light.h"
#include "support/Fixture.h"

using namespace engine;

namespace {

// Plays clips parsed from JSON text on small object trees and compares the resulting transforms,
// flags and events with values worked out by hand. The fixture builds a car with two children,
// whose names are the paths that the tracks look up. Time moves only through Step and Steps, at
// 0.02 s a frame, so a pose can be computed from the number of frames. One test drives the same
// kind of clips through an animator's states, and the last feeds the loader broken text and reads
// its error.
const char* kDoor = R"({"name": "Open Door", "length": 1, "tracks": [
  {"path": "Door", "property": "localEulerAngles", "keys": [[0, [0, 0, 0]], [1, [0, 80, 0]]]},
  {"path": "Door", "property": "localPosition.y", "interpolation": "Constant", "keys": [[0, 0], [0.5, 0.25]]},
  {"path": "Handle", "property": "active", "keys": [[0, true], [0.5, false]]},
  {"path": "Door", "property": "enabled", "component": "Light", "keys": [[0, false], [0.25, true]]}],
  "events": [{"time": 0.6, "name": "latch"}]})";

class AnimationTest : public crumple_test::RuntimeTest {
 protected:
  // The names Door and Handle must match the "path" strings in the clips. The door starts at x = 1
  // so that a track writing only y can be seen to leave x alone, and it carries a Light because
  // one track switches that component.
  void SetUp() override {
    RuntimeTest::SetUp();
    car = GameObject::Create("Car");
    door = GameObject::Create("Door");
    door->transform().SetParent(&car->transform());
    door->transform().setLocalPosition({1, 0, 2});
    door->AddComponent<Light>();
    handle = GameObject::Create("Handle");
    handle->transform().SetParent(&car->transform());
  }
  std::shared_ptr<AnimationClip> Clip(const char* text) { return AnimationClip::FromJson(Json::parse(text)); }
  GameObject *car, *door, *handle;
};

TEST_F(AnimationTest, PlayedClipPosesTheChildrenAndStopsAtItsEnd) {
  auto* anim = car->AddComponent<Animation>();
  anim->clips.push_back(Clip(kDoor));
  std::vector<std::string> events;
  // The handler holds a reference to the local vector, so the vector has to outlive the playback.
  anim->onEvent.Add([&](const std::string& e) { events.push_back(e); });
  // The clip is found by the "name" in its JSON, and asking for an unknown name reports false.
  EXPECT_FALSE(anim->Play("Close Door"));
  ASSERT_TRUE(anim->Play("Open Door"));
  EXPECT_TRUE(anim->IsPlaying("Open Door"));
  Steps(20);  // 0.4 s
  // 0.4 s into a linear turn of 80 degrees over 1 s gives 0.4 × 80 = 32.
  EXPECT_NEAR(door->transform().localEulerAngles().y, 32.f, 1e-3f);
  EXPECT_FLOAT_EQ(door->transform().localPosition().y, 0.f) << "constant keys hold until the next key";
  EXPECT_FLOAT_EQ(door->transform().localPosition().x, 1.f) << "a one-axis track leaves the others";
  EXPECT_TRUE(door->GetComponent<Light>()->enabled());
  EXPECT_TRUE(handle->activeSelf());
  Steps(10);  // 0.6 s
  // The key at 0.5 s has now been passed, so the constant track jumps from 0 to 0.25 with nothing
  // in between.
  EXPECT_FLOAT_EQ(door->transform().localPosition().y, 0.25f);
  EXPECT_FALSE(handle->activeSelf());
  // 55 frames in total, which carries play 0.1 s past the clip's end.
  Steps(25);  // 1.1 s
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(door->transform().localEulerAngles().y, 80.f, 1e-3f) << "a Once clip ends on its last frame";
  EXPECT_EQ(events, std::vector<std::string>{"latch"}) << "raised once as play passed 0.6 s";
}

TEST_F(AnimationTest, WrapModesOfALoopingIcon) {
  struct Case {
    const char* mode;
    float yAt1_24;
    bool playing;
  };
  // At 1.24 s in a clip of 1 s, Loop wraps to 1.24 − 1 = 0.24 and PingPong runs back to 2 − 1.24 =
  // 0.76. ClampForever and Once both rest at 1 and differ only in whether they still count as
  // playing.
  for (const Case& c : {Case{"Loop", 0.24f, true}, Case{"PingPong", 0.76f, true}, Case{"ClampForever", 1.f, true},
                        Case{"Once", 1.f, false}}) {
    SCOPED_TRACE(c.mode);
    auto* anim = handle->AddComponent<Animation>();
    // Doubled braces are fmt's escape for literal ones. The track has no "path", so it moves the
    // object that holds the Animation.
    anim->AddClip(Clip(fmt::format(R"({{"wrapMode": "{}", "length": 1, "tracks": [
        {{"property": "localPosition.y", "keys": [[0, 0], [1, 1]]}}]}})", c.mode).c_str()), "Bob");
    anim->Play("Bob");
    Steps(62);  // 1.24 s
    EXPECT_NEAR(handle->transform().localPosition().y, c.yAt1_24, 1e-3f);
    EXPECT_EQ(anim->isPlaying(), c.playing);
    // Removed at once, so that the next mode's component is the only one moving the handle.
    Object::DestroyImmediate(anim);
  }
}

TEST_F(AnimationTest, AnimatorFollowsBooleansTriggersAndExitTimes) {
  std::string error;
  // The cast gives null when loading fails or yields another type, which the assertion below turns
  // into the loader's message.
  auto controller = std::dynamic_pointer_cast<AnimatorController>(AnimatorController::Load(Json::parse(R"({
    "parameters": {"LightIsOn": false, "IsBroken": false, "Open": "trigger"},
    "defaultState": "Off",
    "states": [
      {"name": "Off", "clip": {"tracks": [{"path": "Handle", "property": "active", "keys": [[0, false]]}]}},
      {"name": "On", "clip": {"tracks": [{"path": "Handle", "property": "active", "keys": [[0, true]]}]}},
      {"name": "Broken", "clip": {"tracks": [{"path": "Handle", "property": "localScale", "keys": [[0, [0, 0, 0]]]}]}},
      {"name": "Opening", "clip": {"length": 0.5, "tracks": [{"path": "Door", "property": "localEulerAngles.y", "keys": [[0, 0], [0.5, 80]]}]}},
      {"name": "Open"}],
    "transitions": [
      {"from": "Off", "to": "On", "when": {"LightIsOn": true}},
      {"from": "On", "to": "Off", "when": {"LightIsOn": false}},
      {"from": "Any", "to": "Broken", "when": {"IsBroken": true}},
      {"from": "Off", "to": "Opening", "when": {"Open": "trigger"}},
      {"from": "Opening", "to": "Open", "exitTime": 1.0}]})"), *assets, error));
  ASSERT_TRUE(controller) << error;
  auto* animator = car->AddComponent<Animator>();
  animator->SetController(controller);
  Step();
  EXPECT_EQ(animator->currentStateName(), "Off");
  EXPECT_FALSE(handle->activeSelf());
  // Set by hash here and by name below; both must reach the same parameter.
  animator->SetBool(Animator::StringToHash("LightIsOn"), true);
  Step();
  EXPECT_EQ(animator->currentStateName(), "On");
  EXPECT_TRUE(handle->activeSelf());
  animator->SetBool("LightIsOn", false);
  Step();
  EXPECT_EQ(animator->currentStateName(), "Off");

  animator->SetTrigger("Open");
  Step();
  EXPECT_EQ(animator->currentStateName(), "Opening");
  EXPECT_FALSE(animator->GetBool("Open")) << "the trigger was used up";
  // Together with the next two frames this brackets the exit: still opening after 0.48 s, gone
  // after 0.52 s. With a clip of 0.5 s, an exitTime of 1.0 therefore counts clip lengths, not
  // seconds.
  Steps(24);
  EXPECT_EQ(animator->currentStateName(), "Opening");
  Steps(2);
  EXPECT_EQ(animator->currentStateName(), "Open");
  // The Open state has no clip, so the door keeps the last pose written. The door turns 3.2
  // degrees a frame, hence the wide tolerance.
  EXPECT_NEAR(door->transform().localEulerAngles().y, 80.f, 2.f);

  animator->SetBool("IsBroken", true);
  Step();
  EXPECT_EQ(animator->currentStateName(), "Broken");
  // IsBroken is still true, as a boolean is not used up the way a trigger is, so the condition
  // holds again on this frame.
  Step();
  EXPECT_EQ(animator->currentStateName(), "Broken") << "an Any transition does not re-enter its own state";
  EXPECT_EQ(handle->transform().localScale(), Vector3(0.f));
}

TEST_F(AnimationTest, BadClipsNameTheTrackAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Each text breaks one rule, and the expected part is the piece of the message that points to
  // it. A misspelt key such as "trakcs" is an error too, rather than being ignored.
  const Case cases[] = {
      {R"({"tracks": [{"property": "colour", "keys": [[0, 1]]}]})", "unknown property \"colour\""},
      {R"({"tracks": [{"property": "enabled", "keys": [[0, true]]}]})", "names its \"component\""},
      {R"({"tracks": [{"property": "enabled", "component": "Lamp", "keys": [[0, true]]}]})", "unknown component type \"Lamp\""},
      {R"({"tracks": [{"property": "localPosition", "keys": [[0, 1]]}]})", "[x, y, z]"},
      {R"({"wrapMode": "Forever"})", "unknown wrapMode"},
      {R"({"trakcs": []})", "unknown key \"trakcs\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(AnimationClip::Load(Json::parse(c.text), *assets, error));
    // Only a fragment has to match, so the wording around it may change freely.
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

}  // namespace
