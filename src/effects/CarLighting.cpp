/*
 * Sorts a car's lamps into groups by type and turns each group on or off as a whole. Headlight,
 * brake and reversing commands also raise an event and pass down the chained lighting. Start must
 * gather the lamps before it prepares their soft switches or matches the time of day. From then on
 * Update watches the brake, the gear listener drives the reversing lamps, and headlights and
 * indicators change when their methods are called. Only the indicators run over time, in a single
 * routine that TurnsDisable stops through its stored handle.
 */
#include "effects/CarLighting.h"

#include "effects/DayNightSwitch.h"
#include "effects/EffectsEnumNames.h"
#include "engine/core/Log.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "vehicles/CarController.h"

namespace kit {

void CarLighting::Reflect(engine::Fields<CarLighting>& f) {
  f("TurnsSwitchHalfRepeatTime", &CarLighting::TurnsSwitchHalfRepeatTime)("MainLights", &CarLighting::MainLights)(
      "LeftTurnLights", &CarLighting::LeftTurnLights)("RightTurnLights", &CarLighting::RightTurnLights)(
      "BrakeLights", &CarLighting::BrakeLights)("ReverseLights", &CarLighting::ReverseLights);
}

// Gives null for a value outside the five cases, and Start then leaves that lamp out of the
// groups.
std::vector<engine::Ref<LightObject>>* CarLighting::GroupOf(CarLightType type) {
  switch (type) {
    case CarLightType::Main: return &MainLights;
    case CarLightType::Brake: return &BrakeLights;
    case CarLightType::TurnLeft: return &LeftTurnLights;
    case CarLightType::TurnRight: return &RightTurnLights;
    case CarLightType::Reverse: return &ReverseLights;
  }
  return nullptr;
}

void CarLighting::Start() {
  for (LightObject* lamp : GetComponentsInChildren<LightObject>())
    if (auto* group = GroupOf(lamp->CarLightType)) group->push_back(lamp);
  // Without a CarController on this object the pointer is null: no gear listener is added, and
  // Update sees no brake change, so it does not disturb commands coming from a lighting ahead in
  // the chain.
  SetCar(GetComponent<CarController>());
  InitSoftSwitches(MainLights);
  InitSoftSwitches(ReverseLights);
  InitSoftSwitches(BrakeLights);
  InitSoftSwitches(LeftTurnLights);
  InitSoftSwitches(RightTurnLights);
  // A car that arrives after dark (the next car, a restart) comes with its headlights on, as the
  // time-of-day switch did for the cars that were there. Trailers follow their car instead.
  if (car_.get() && !MainLightsIsOn) {
    const DayNightSwitch* clock = engine::FindObjectOfType<DayNightSwitch>();
    if (clock && clock->HeadlightsFollow && clock->IsNight()) SwitchMainLights();
  }
}

// The listener has to leave the old car before car_ and gearListener_ are overwritten, since both
// are needed to remove it. Passing null only detaches.
void CarLighting::SetCar(CarController* car) {
  if (CarController* old = car_.get()) {
    old->OnChangeGearAction.Remove(gearListener_);
    gearListener_ = {};
    SetActiveReverse(false);
  }
  car_ = car;
  if (car) gearListener_ = car->OnChangeGearAction.Add(*this, [this](int gear) { OnChangeGear(gear); });
}

void CarLighting::SetAdditionalLighting(CarLighting* lighting) {
  // Walks the proposed chain looking for this object. If A already leads to B, then B asking for A
  // visits A, then B itself, and is refused. Null skips the walk and unhooks the chain.
  for (CarLighting* l = lighting; l; l = l->AdditionalLighting()) {
    if (l == this) {
      engine::Log::Error("[{0}] CarLighting: chaining {1} would make the lights repeat themselves forever", objectName(),
                         lighting->objectName());
      return;
    }
  }
  additional_ = lighting;
}

void CarLighting::Update() {
  CarController* car = car_.get();
  bool b = car && car->CurrentBrake() > 0.f;
  // Commands go out only when the brake state flips, not on each frame.
  if (b != InBrake) {
    InBrake = b;
    SetActiveBrake(b);
  }
}

void CarLighting::InitSoftSwitches(const std::vector<engine::Ref<LightObject>>& lights) {
  for (const auto& lamp : lights)
    if (lamp) lamp->TryInitSoftSwitch();
}

void CarLighting::OnChangeGear(int gear) { SetActiveReverse(gear < 0); }

// The switch is unforced, so soft lamps fade, and a lamp already in the wanted state ignores the
// call.
void CarLighting::SetGroup(const std::vector<engine::Ref<LightObject>>& group, bool value) {
  for (const auto& lamp : group)
    if (lamp) lamp->Switch(value, false);
}

void CarLighting::SetActiveMainLights(bool value) {
  SetGroup(MainLights, value);
  OnSetActiveLight.SafeInvoke(CarLightType::Main, value);
  if (CarLighting* next = additional_.get()) next->SetActiveMainLights(value);
}

void CarLighting::SetActiveBrake(bool value) {
  SetGroup(BrakeLights, value);
  OnSetActiveLight.SafeInvoke(CarLightType::Brake, value);
  if (CarLighting* next = additional_.get()) next->SetActiveBrake(value);
}

void CarLighting::SetActiveReverse(bool value) {
  SetGroup(ReverseLights, value);
  OnSetActiveLight.SafeInvoke(CarLightType::Reverse, value);
  if (CarLighting* next = additional_.get()) next->SetActiveReverse(value);
}

void CarLighting::SwitchMainLights() {
  // Returning before the flag flips keeps it truthful while no lamps are gathered, so a later call
  // can still switch them on.
  if (MainLights.empty()) return;
  MainLightsIsOn = !MainLightsIsOn;
  SetActiveMainLights(MainLightsIsOn);
}

void CarLighting::SwithOffAllLights() {
  SetActiveMainLights(false);
  SetActiveBrake(false);
  SetActiveReverse(false);
  TurnsEnable(TurnsStates::Off);
}

// The routine stops first, or it could light the lamps again. ActiveTurns must still hold the old
// lamps here; DoTurnsEnable refills it afterwards.
void CarLighting::TurnsDisable() {
  if (blink_) StopRoutine(blink_);
  blink_ = {};
  SetGroup(ActiveTurns, false);
}

void CarLighting::TurnsEnable(TurnsStates state) {
  TurnsDisable();
  if (state == CurrentTurnsState) {
    if (state == TurnsStates::Right || state == TurnsStates::Alarm) OnSetActiveLight.SafeInvoke(CarLightType::TurnRight, false);
    else if (state == TurnsStates::Left) OnSetActiveLight.SafeInvoke(CarLightType::TurnLeft, false);
    CurrentTurnsState = TurnsStates::Off;
  } else {
    CurrentTurnsState = state;
    blink_ = StartRoutine(DoTurnsEnable(state));
  }
  // The chain receives the requested state, not the result, so each lighting decides for itself
  // whether this is a repeat that means off.
  if (CarLighting* next = additional_.get()) next->TurnsEnable(state);
}

engine::Routine CarLighting::DoTurnsEnable(TurnsStates state) {
  ActiveTurns.clear();
  switch (state) {
    case TurnsStates::Alarm:
      ActiveTurns.insert(ActiveTurns.end(), LeftTurnLights.begin(), LeftTurnLights.end());
      ActiveTurns.insert(ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
      OnSetActiveLight.SafeInvoke(CarLightType::TurnRight, true);
      break;
    case TurnsStates::Right:
      ActiveTurns = RightTurnLights;
      OnSetActiveLight.SafeInvoke(CarLightType::TurnRight, true);
      break;
    case TurnsStates::Left:
      ActiveTurns = LeftTurnLights;
      OnSetActiveLight.SafeInvoke(CarLightType::TurnLeft, true);
      break;
    case TurnsStates::Off: break;
  }
  // Runs until TurnsDisable stops it. At the default 0.5 a full blink takes 0.5 + 0.5 = 1 second.
  for (;;) {
    SetGroup(ActiveTurns, true);
    co_await engine::WaitForSeconds(TurnsSwitchHalfRepeatTime);
    SetGroup(ActiveTurns, false);
    co_await engine::WaitForSeconds(TurnsSwitchHalfRepeatTime);
  }
}

}  // namespace kit
