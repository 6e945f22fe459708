// The lamps of a real car and of a small trailer rig: the five groups gathered from the car, the
// indicator state machine and its blink timing, the soft headlight fade, brake and reversing lamps
// following the pedal and the gear, broken lamps staying dark, the chain to a trailer's lighting, the
// player's light buttons, and the time-of-day switch that the headlights follow.
#include <gtest/gtest.h>

#include "control/UserInput.h"
#include "effects/CarLighting.h"
#include "effects/DayNightSwitch.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "EffectsScene.h"

namespace fx_test {
namespace {

using kit::CarLighting;
using kit::LightObject;
using kit::TurnsStates;

/// Lit the way a hard lamp shows it (its lens wears the lit material) or a soft one (emission up).
bool Lit(const LightObject& lamp) {
  // A soft lamp counts as lit only above 99% of its intensity, so at intensity 2 the red channel
  // must exceed 1.98. A lamp in the middle of a fade is therefore reported as dark. A hard lamp is
  // judged by its first material slot alone.
  if (lamp.IsSoftSwitch) {
    engine::Color e = lamp.Renderer->propertyBlock().GetColor(engine::Shader::EmissionColorID());
    return e.r > 0.99f * lamp.Intensity;
  }
  return lamp.Renderer->sharedMaterials.at(0) == lamp.OnLightMaterial;
}
// True when every lamp matches `lit`. An empty group gives false for either value, so a lost group
// cannot pass as dark. A group with one lamp lit and one dark also gives false both times, which
// means that AllLit(group, false) is not the opposite of AllLit(group, true).
bool AllLit(const std::vector<engine::Ref<LightObject>>& group, bool lit) {
  for (const auto& l : group)
    if (Lit(*l) != lit) return false;
  return !group.empty();
}

// A trailer's lamps: a CarLighting with one hard lamp of each kind, no car of its own. The brake lamp
// has an animator that shows "LightIsOn" and "IsBroken".
const char* kTrailer = R"({ "objects": [ { "name": "Trailer", "position": [0, 0.5, -8],
  "components": [ { "type": "CarLighting" } ],
  "children": [
    { "name": "Head", "components": [ { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [0.2, 0.1, 0.05] } },
      { "type": "MeshRenderer", "materials": ["materials/car/lamp_head.json"] },
      { "type": "LightObject", "CarLightType": "Main", "OnLightMaterial": "materials/car/lamp_reverse_on.json" } ] },
    { "name": "Brake", "components": [ { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [0.2, 0.1, 0.05] } },
      { "type": "MeshRenderer", "materials": ["materials/car/lamp_brake.json"] },
      { "type": "Animator", "controller": { "parameters": { "LightIsOn": false, "IsBroken": false },
        "states": [ { "name": "Off" }, { "name": "On" }, { "name": "Broken" } ],
        "transitions": [ { "from": "Off", "to": "On", "when": { "LightIsOn": true } },
                         { "from": "On", "to": "Off", "when": { "LightIsOn": false } },
                         { "from": "Any", "to": "Broken", "when": { "IsBroken": true } } ] } },
      { "type": "LightObject", "CarLightType": "Brake", "OnLightMaterial": "materials/car/lamp_brake_on.json",
        "BrokenGlassMaterial": "materials/car/lamp_broken.json" } ] },
    { "name": "Reverse", "components": [ { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [0.2, 0.1, 0.05] } },
      { "type": "MeshRenderer", "materials": ["materials/car/lamp_reverse.json"] },
      { "type": "LightObject", "CarLightType": "Reverse", "OnLightMaterial": "materials/car/lamp_reverse_on.json" } ] },
    { "name": "Left", "components": [ { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [0.2, 0.1, 0.05] } },
      { "type": "MeshRenderer", "materials": ["materials/car/lamp_indicator.json"] },
      { "type": "LightObject", "CarLightType": "TurnLeft", "OnLightMaterial": "materials/car/lamp_indicator_on.json" } ] },
    { "name": "Right", "components": [ { "type": "MeshFilter", "mesh": { "primitive": "box", "size": [0.2, 0.1, 0.05] } },
      { "type": "MeshRenderer", "materials": ["materials/car/lamp_indicator.json"] },
      { "type": "LightObject", "CarLightType": "TurnRight", "OnLightMaterial": "materials/car/lamp_indicator_on.json" } ] } ] } ] })";

// Each test starts with a coupe on a floor, driven by the scripted driver, with its lighting
// already started and its lamps dark. Tests that need hard lamps, an animator or a chained
// follower add a trailer of their own.
class LightingTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    Floor();
    car = SpawnCar("cars/coupe");
    ASSERT_NE(car, nullptr);
    // The lighting sits on the same object as the car controller, so no search through the
    // children is needed.
    lights = car->GetComponent<CarLighting>();
    ASSERT_NE(lights, nullptr);
    Step(1.f / 60.f);  // lamps and lighting start
  }
  // Builds a fresh trailer from the text above, hands its root to the active scene and returns its
  // lighting. The frame stepped here lets its lamps start, but it moves the whole scene: a fade or
  // blink already running on the car advances by 1/60 s as well.
  CarLighting* Trailer() {
    auto roots = assets->BuildObjects(engine::Json::parse(kTrailer), "trailer", runtime->activeScene());
    engine::GameObject* go = engine::TreeBuilder::Attach(std::move(roots.at(0)), nullptr, runtime->activeScene());
    Step(1.f / 60.f);
    return go->GetComponent<CarLighting>();
  }
  /// Game seconds at 60 frames per second, ending on the frame at or after `seconds` from now.
  void For(float seconds) { Run(seconds); }

  kit::CarController* car = nullptr;
  CarLighting* lights = nullptr;
};

TEST_F(LightingTest, TheCarsLampsFallIntoTheirFiveGroupsAllDark) {
  EXPECT_EQ(lights->MainLights.size(), 2u);
  EXPECT_EQ(lights->BrakeLights.size(), 2u);
  EXPECT_EQ(lights->ReverseLights.size(), 2u);
  EXPECT_EQ(lights->LeftTurnLights.size(), 2u);
  EXPECT_EQ(lights->RightTurnLights.size(), 2u);
  EXPECT_EQ(lights->Car(), car);
  for (const auto* group : {&lights->MainLights, &lights->BrakeLights, &lights->ReverseLights, &lights->LeftTurnLights})
    for (const auto& l : *group) {
      EXPECT_FALSE(l->LightIsOn());
      EXPECT_FALSE(Lit(*l)) << l->objectName();
      // The light object is optional. A lamp may be just a lens that changes its look, as the
      // trailer's lamps are.
      if (l->LightGO) {
        EXPECT_FALSE(l->LightGO->gameObject().activeSelf()) << l->objectName();
      }
    }
  EXPECT_TRUE(lights->MainLights[0]->IsSoftSwitch) << "headlights fade";
  EXPECT_EQ(lights->MainLights[0]->LightGO->type, engine::LightType::Spot) << "and light the road";
}

// The lamps are on for 0.5 s and off for 0.5 s. Samples are taken at 0.25, 0.75 and 1.25 s, in the
// middle of each half, so that a frame of rounding cannot move a check into the neighbouring half.
TEST_F(LightingTest, IndicatorStateMachineAndBlinkTiming) {
  std::vector<std::pair<kit::CarLightType, bool>> events;
  // Records each report in order; the whole list is compared at the end of the test.
  lights->OnSetActiveLight.Add([&](kit::CarLightType t, bool on) { events.emplace_back(t, on); });

  lights->TurnsEnable(TurnsStates::Left);
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Left);
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, true)) << "on at once";
  For(0.25f);
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, true));
  For(0.5f);  // 0.75 s
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, false)) << "0.5 s off";
  For(0.5f);  // 1.25 s
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, true));
  EXPECT_TRUE(AllLit(lights->RightTurnLights, false));

  lights->TurnsEnable(TurnsStates::Left);  // the same button again
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Off);
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, false));
  EXPECT_FALSE(lights->IsBlinking());
  For(0.6f);
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, false));

  lights->TurnsEnable(TurnsStates::Left);
  For(0.2f);
  // Pressed 0.2 s into the first lit half, so the left lamps are still on and their going dark
  // must come from this command, not from the blink.
  lights->TurnsEnable(TurnsStates::Right);  // left then right
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, false)) << "left goes dark at once";
  EXPECT_TRUE(AllLit(lights->RightTurnLights, true));
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Right);

  lights->TurnsEnable(TurnsStates::Alarm);  // hazard lights: all four together
  // Checks run before each wait, at 0, 0.25, 0.75 and 1.25 s, and the last wait ends at 1.75 s.
  // The two sides must agree at every sample.
  for (float t : {0.25f, 0.5f, 0.5f, 0.5f}) {
    bool on = AllLit(lights->LeftTurnLights, true);
    EXPECT_EQ(on, AllLit(lights->RightTurnLights, true));
    // Rules out a mixed group, for which both calls would return false.
    EXPECT_TRUE(on || AllLit(lights->LeftTurnLights, false));
    For(t);
  }
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, false)) << "1.75 s: in an off half";

  lights->TurnsEnable(TurnsStates::Off);  // while not Off: ends Off, blinking nothing
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Off);
  EXPECT_TRUE(lights->ActiveTurns.empty());
  For(0.6f);
  EXPECT_TRUE(AllLit(lights->LeftTurnLights, false) && AllLit(lights->RightTurnLights, false));

  using T = kit::CarLightType;
  // Six commands give five reports. The blinking itself is not reported, and changing from left to
  // right gives no separate report that left went off. A listener that wants to follow the lamps
  // flash by flash cannot do it from this event.
  std::vector<std::pair<T, bool>> expected = {{T::TurnLeft, true},  {T::TurnLeft, false}, {T::TurnLeft, true},
                                              {T::TurnRight, true}, {T::TurnRight, true}};
  EXPECT_EQ(events, expected);
}

TEST_F(LightingTest, HeadlightsFadeInInATenthAndOutInHalfASecond) {
  LightObject* head = lights->MainLights[0].get();
  // An intensity other than 1 shows that the fade scales with it; the full colour becomes 2 in all
  // four channels. It is set before the switch, so the fade runs to this value.
  head->Intensity = 2.f;
  // Reads the property block afresh at each call, because the fade rewrites the colour from frame
  // to frame.
  auto emission = [&] { return head->Renderer->propertyBlock().GetColor(engine::Shader::EmissionColorID()); };
  lights->SwitchMainLights();
  EXPECT_TRUE(lights->MainLightsIsOn);
  EXPECT_EQ(emission(), engine::Color(0, 0, 0, 1)) << "the first frame shows the start colour";
  EXPECT_TRUE(head->LightGO->gameObject().activeSelf());
  Step(1.f / 60.f);
  // One frame covers 10/60, a sixth of the way from 0 to 2, which is 0.333.
  EXPECT_NEAR(emission().r, 2.f / 6.f, 1e-3f) << "t = 10/s × 1/60 s";
  // After five frames the fade is at 5/6, about 1.67. The sixth frame brings it to 1, where the
  // exact end colour is expected and the fade is over.
  Steps(4, 1.f / 60.f);
  EXPECT_LT(emission().r, 2.f);
  Step(1.f / 60.f);  // 0.1 s
  EXPECT_EQ(emission(), engine::Color(2, 2, 2, 2));
  EXPECT_FALSE(head->IsFading());

  lights->SwitchMainLights();
  // The light on the road goes out with the switch, while the glow of the lens still has half a
  // second to fade.
  EXPECT_FALSE(head->LightGO->gameObject().activeSelf());
  // Fading out runs at 2 per second: 15 frames cover 0.5 of the way, so the glow drops from 2 to
  // 1.
  Steps(15, 1.f / 60.f);  // 0.25 s
  EXPECT_NEAR(emission().r, 1.f, 0.01f);
  Steps(15, 1.f / 60.f);  // 0.5 s
  EXPECT_EQ(emission(), engine::Color(0, 0, 0, 1));

  // A switch during a fade restarts from the full start colour.
  lights->SwitchMainLights();
  // Three frames at 10 per second bring the glow to about 1. Switching off then jumps to the full
  // 2 instead of going on from 1, so each fade keeps its full length.
  Steps(3, 1.f / 60.f);
  lights->SwitchMainLights();
  EXPECT_EQ(emission(), engine::Color(2, 2, 2, 2));
}

TEST_F(LightingTest, BrakeLampsFollowThePedalAndReversingLampsTheGear) {
  // Two seconds of throttle give the car speed, so the brake pedal that follows slows it down
  // rather than selecting reverse.
  driver->throttle = 1.f;
  Run(2.f);
  EXPECT_TRUE(AllLit(lights->BrakeLights, false));
  driver->throttle = 0.f;
  driver->brake = 1.f;
  // Two frames are allowed for the pedal to pass through the car and show on the lamps.
  Step(1.f / 60.f);
  Step(1.f / 60.f);
  EXPECT_TRUE(AllLit(lights->BrakeLights, true));
  EXPECT_TRUE(lights->BrakeLights[0]->LightGO->gameObject().activeSelf());
  driver->brake = 0.f;
  Steps(2, 1.f / 60.f);
  EXPECT_TRUE(AllLit(lights->BrakeLights, false));

  driver->brake = 1.f;  // at a standstill the pedal selects reverse
  Run(4.f);
  // The gear is asserted first, since the lamp check means nothing unless the car really went into
  // reverse.
  ASSERT_EQ(car->CurrentGear(), -1);
  EXPECT_TRUE(AllLit(lights->ReverseLights, true));
  driver->brake = 0.f;
  driver->throttle = 1.f;  // brakes the reversing car, then drives forward
  Run(6.f);
  ASSERT_GE(car->CurrentGear(), 1);
  EXPECT_TRUE(AllLit(lights->ReverseLights, false));
}

// Breaks one lamp of each sort: a soft headlight on the car, then a hard brake lamp with an
// animator on the trailer.
TEST_F(LightingTest, ABrokenLampStaysDarkWhateverTheCommands) {
  lights->SwitchMainLights();
  // Longer than the 0.1 s fade, so the headlight is fully up and counts as lit before it is
  // broken.
  Run(0.2f);
  LightObject* head = lights->MainLights[0].get();
  ASSERT_TRUE(Lit(*head));
  head->Kill();
  EXPECT_FALSE(Lit(*head)) << "a broken soft lamp loses its glow";
  EXPECT_EQ(head->Renderer->sharedMaterials[0], head->BrokenGlassMaterial);
  EXPECT_FALSE(head->LightGO->gameObject().activeSelf());
  // The switch goes off, on, off. After 0.2 s a fade out has covered 0.4 of its way and the glow
  // is at 60%, below the 99% that Lit() asks for, so the working headlight already reads as dark.
  for (int i = 0; i < 3; ++i) {
    lights->SwitchMainLights();
    Run(0.2f);
    EXPECT_FALSE(Lit(*head));
    EXPECT_FALSE(head->LightGO->gameObject().activeSelf());
    EXPECT_EQ(Lit(*lights->MainLights[1]), lights->MainLightsIsOn) << "the other headlight follows the switch";
  }

  // This trailer is not chained to the car, so its brake lamp takes only the commands given to it
  // directly below.
  CarLighting* trailer = Trailer();
  LightObject* brake = trailer->BrakeLights.at(0).get();
  auto* animator = brake->GetComponent<engine::Animator>();
  trailer->SetActiveBrake(true);
  Step(1.f / 60.f);
  EXPECT_EQ(animator->currentStateName(), "On");
  brake->Kill();
  // The animator takes its transition on the next frame. In the trailer's controller "Any" leads
  // to "Broken", and no transition names "Broken" as its start.
  Step(1.f / 60.f);
  EXPECT_TRUE(animator->GetBool("IsBroken"));
  EXPECT_EQ(animator->currentStateName(), "Broken");
  EXPECT_EQ(brake->Renderer->sharedMaterials[0], brake->BrokenGlassMaterial);
  // Off and then on again, so that the last command is one that would put the lit material on a
  // working lamp.
  trailer->SetActiveBrake(false);
  trailer->SetActiveBrake(true);
  EXPECT_EQ(brake->Renderer->sharedMaterials[0], brake->BrokenGlassMaterial) << "never lit again";
  EXPECT_FALSE(brake->LightIsOn());
  Step(1.f / 60.f);
  EXPECT_EQ(animator->currentStateName(), "Broken") << "a broken lamp's animator is no longer switched";
}

// With no car of its own, the trailer has no pedal or gear to read. What its lamps show here has
// to come through the chain from the car's lighting.
TEST_F(LightingTest, ATrailerChainedBehindRepeatsEveryCommand) {
  CarLighting* trailer = Trailer();
  EXPECT_EQ(trailer->Car(), nullptr);
  lights->SetAdditionalLighting(trailer);
  ASSERT_EQ(lights->AdditionalLighting(), trailer);

  lights->SwitchMainLights();
  // The trailer's headlight is a hard lamp and is lit within the call, so no frame is needed. The
  // car's own headlights would still be at the start of their fade.
  EXPECT_TRUE(AllLit(trailer->MainLights, true));
  EXPECT_FALSE(trailer->MainLightsIsOn) << "the trailer takes the state, it does not toggle its own";
  lights->TurnsEnable(TurnsStates::Left);
  EXPECT_TRUE(AllLit(trailer->LeftTurnLights, true));
  EXPECT_EQ(trailer->CurrentTurnsState, TurnsStates::Left);
  // 0.75 s after the command falls in the middle of the first dark half.
  For(0.75f);
  EXPECT_TRUE(AllLit(trailer->LeftTurnLights, false)) << "blinking in step";
  lights->TurnsEnable(TurnsStates::Left);
  EXPECT_EQ(trailer->CurrentTurnsState, TurnsStates::Off);

  driver->throttle = 1.f;
  Run(1.5f);
  driver->throttle = 0.f;
  driver->brake = 1.f;
  Steps(2, 1.f / 60.f);
  EXPECT_TRUE(AllLit(trailer->BrakeLights, true)) << "the car's pedal";
  Run(5.f);  // stops, then reverses
  ASSERT_EQ(car->CurrentGear(), -1);
  EXPECT_TRUE(AllLit(trailer->ReverseLights, true)) << "the car's gear";

  // Checked without stepping a frame, while the car is still in reverse gear.
  lights->SwithOffAllLights();
  EXPECT_TRUE(AllLit(trailer->MainLights, false));
  EXPECT_TRUE(AllLit(trailer->ReverseLights, false));
  EXPECT_TRUE(lights->MainLightsIsOn) << "switching all off keeps the headlight switch";

  trailer->SetAdditionalLighting(lights);  // a loop would repeat commands forever
  // The request is refused because the car already leads to this trailer, and the trailer is left
  // with no follower.
  EXPECT_EQ(trailer->AdditionalLighting(), nullptr);
}

// The buttons act on the lighting that Initialize() finds on the car. They go through the same
// toggle as direct commands, so a second press of the hazard button ends in Off.
TEST_F(LightingTest, ThePlayersLightButtonsReachTheBoundCarsLights) {
  auto* player = engine::GameObject::Create("Player")->AddComponent<kit::UserInput>();
  ASSERT_TRUE(player->Initialize(car));
  EXPECT_EQ(player->CarLighting.get(), lights);
  player->OnLeftTurn();
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Left);
  player->OnRightTurn();
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Right);
  player->OnAlarm();
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Alarm);
  player->OnAlarm();
  EXPECT_EQ(lights->CurrentTurnsState, TurnsStates::Off);
}

// Each look is an object with its own render settings. The clock activates one object and
// deactivates the other, and the active settings follow; the headlights are then brought to the
// matching state.
TEST_F(LightingTest, TheTimeOfDayShowsOneLookAndTheHeadlightsFollowIt) {
  auto* day = engine::GameObject::Create("Day");
  auto* dayLook = day->AddComponent<engine::RenderSettings>();
  auto* night = engine::GameObject::Create("Night");
  auto* nightLook = night->AddComponent<engine::RenderSettings>();
  // Night starts hidden, so that only one look is active until the clock starts.
  night->SetActive(false);
  CarLighting* trailer = Trailer();
  // Chained before the clock starts, so that at nightfall the trailer already counts as led by its
  // car.
  lights->SetAdditionalLighting(trailer);
  auto* clock = engine::GameObject::Create("Time Of Day")->AddComponent<kit::DayNightSwitch>();
  clock->Day = day;
  clock->Night = night;
  // Set before the step below, in which the clock starts and applies it.
  clock->StartAtNight = true;
  Step(1.f / 60.f);
  EXPECT_EQ(&engine::RenderSettings::active(), nightLook);
  EXPECT_FALSE(day->activeSelf());
  EXPECT_TRUE(lights->MainLightsIsOn) << "dark: headlights on";
  EXPECT_TRUE(lights->MainLights[0]->LightIsOn());
  EXPECT_TRUE(trailer->MainLights[0]->LightIsOn()) << "through its car";
  EXPECT_FALSE(trailer->MainLightsIsOn) << "a chained trailer is never switched on its own";

  lights->SwitchMainLights();  // the player's own switch still works
  EXPECT_FALSE(lights->MainLights[0]->LightIsOn());
  // The headlights were just switched off by hand, so day arrives with them already off. The clock
  // has to set a state; flipping the switch blindly would light them in daylight.
  clock->Toggle();
  EXPECT_FALSE(clock->IsNight());
  EXPECT_EQ(&engine::RenderSettings::active(), dayLook);
  EXPECT_FALSE(night->activeSelf());
  EXPECT_FALSE(lights->MainLightsIsOn) << "already off by day: left as it is";
  clock->Toggle();
  EXPECT_EQ(&engine::RenderSettings::active(), nightLook);
  // LightIsOn() gives the lamp's commanded state, so it holds at once. The glow would still be
  // black on the first frame of the fade.
  EXPECT_TRUE(lights->MainLights[0]->LightIsOn());
  EXPECT_TRUE(trailer->MainLights[0]->LightIsOn());

  // A car that arrives after dark (next car, restart) comes with its headlights on; a new trailer waits
  // for its car.
  kit::CarController* late = SpawnCar("cars/hatchback");
  ASSERT_NE(late, nullptr);
  CarLighting* lateTrailer = Trailer();
  Step(1.f / 60.f);
  EXPECT_TRUE(late->GetComponent<CarLighting>()->MainLightsIsOn);
  EXPECT_FALSE(lateTrailer->MainLightsIsOn);
}

}  // namespace
}  // namespace fx_test
