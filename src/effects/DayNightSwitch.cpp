/*
 * Swaps the day and night objects and brings the headlights of the cars in line. SetNight does the
 * whole change, whether it comes from Start, the button or another caller. Start also leaves a
 * second headlight pass for the first Update.
 */
#include "effects/DayNightSwitch.h"

#include <algorithm>
#include <vector>

#include "effects/CarLighting.h"
#include "engine/assets/Serialize.h"
#include "engine/input/Input.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"

namespace kit {

void DayNightSwitch::Reflect(engine::Fields<DayNightSwitch>& f) {
  f("Day", &DayNightSwitch::Day)("Night", &DayNightSwitch::Night)("StartAtNight", &DayNightSwitch::StartAtNight)(
      "HeadlightsFollow", &DayNightSwitch::HeadlightsFollow)("ToggleButton", &DayNightSwitch::ToggleButton);
}

void DayNightSwitch::Start() {
  SetNight(StartAtNight);
  // Lamps are gathered by each CarLighting's Start, which may come after this one.
  headlightsPending_ = HeadlightsFollow;
}

void DayNightSwitch::Update() {
  if (!ToggleButton.empty() && engine::Input::GetButtonDown(ToggleButton)) Toggle();
  // Cars whose lamps were missing during Start kept their flag unchanged, so this pass still finds
  // them out of step; the others are left alone.
  if (headlightsPending_) {
    headlightsPending_ = false;
    SwitchHeadlights();
  }
}

void DayNightSwitch::SetNight(bool night) {
  night_ = night;
  // The one to hide first, so that two RenderSettings are never live together.
  if (engine::GameObject* hide = (night ? Day : Night).get()) hide->SetActive(false);
  if (engine::GameObject* show = (night ? Night : Day).get()) show->SetActive(true);
  if (HeadlightsFollow) SwitchHeadlights();
}

void DayNightSwitch::SwitchHeadlights() {
  std::vector<CarLighting*> all = engine::FindObjectsOfType<CarLighting>();
  std::vector<const CarLighting*> chained;
  for (const CarLighting* l : all)
    if (const CarLighting* next = l->AdditionalLighting()) chained.push_back(next);
  for (CarLighting* l : all) {
    if (std::find(chained.begin(), chained.end(), l) != chained.end()) continue;
    // SwitchMainLights is a toggle, so it may be called only when the flag differs from the wanted
    // state.
    if (l->MainLightsIsOn != night_) l->SwitchMainLights();
  }
}

}  // namespace kit
