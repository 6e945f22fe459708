/*
 * Shows one car's figures as four bars and four texts. Show writes the texts at once and only
 * stores the bar targets; Update then moves each bar towards its target frame by frame. Calling
 * Show again mid-way simply redirects the bars from where they stand.
 */
#include "game/menus/CarStatsView.h"

#include <fmt/format.h>

#include "core/B.h"
#include "core/GameSettings.h"
#include "engine/assets/Serialize.h"
#include "engine/math/Math.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

void CarStatsView::Reflect(engine::Fields<CarStatsView>& f) {
  f("TopSpeedBar", &CarStatsView::TopSpeedBar)("AccelerationBar", &CarStatsView::AccelerationBar)(
      "HandlingBar", &CarStatsView::HandlingBar)("MassBar", &CarStatsView::MassBar)("TopSpeedText", &CarStatsView::TopSpeedText)(
      "AccelerationText", &CarStatsView::AccelerationText)("HandlingText", &CarStatsView::HandlingText)(
      "MassText", &CarStatsView::MassText)("FillTime", &CarStatsView::FillTime);
}

// Null clears the view: the default stats give zero targets, so the bars run down while the texts
// empty immediately. The handling text gives grip alone, although its bar also includes steering
// lock.
void CarStatsView::Show(const CarStats* s) {
  CarStats none;
  const CarStats& c = s ? *s : none;
  target_[0] = c.topSpeedBar;
  target_[1] = c.accelerationBar;
  target_[2] = c.handlingBar;
  target_[3] = c.massBar;
  const kit::GameSettings* gs = kit::B::GameSettings();
  // Speeds are held in km/h and converted only for display, so 200 km/h reads as 124 mph; without
  // settings, km/h is used.
  bool miles = gs && gs->EnumMeasurementSystem == kit::MeasurementSystem::Mile;
  auto set = [](const engine::Ref<engine::ui::Text>& t, std::string text) {
    if (auto* x = t.get()) x->text = std::move(text);
  };
  if (!s) {
    for (auto* t : {&TopSpeedText, &AccelerationText, &HandlingText, &MassText}) set(*t, "");
    return;
  }
  set(TopSpeedText, miles ? fmt::format("{:.0f} mph", c.topSpeedKmh / 1.609344f) : fmt::format("{:.0f} km/h", c.topSpeedKmh));
  set(AccelerationText, c.zeroTo100 > 0.f ? fmt::format("{:.1f} s", c.zeroTo100) : std::string("-"));
  set(HandlingText, fmt::format("{:.2f} g", c.grip));
  set(MassText, fmt::format("{:.0f} kg", c.massKg));
}

void CarStatsView::Update() {
  // Unscaled time keeps the bars moving while game time is paused.
  float dt = engine::Time::unscaledDeltaTime();
  const engine::Ref<engine::ui::Image>* bars[4] = {&TopSpeedBar, &AccelerationBar, &HandlingBar, &MassBar};
  for (int i = 0; i < 4; ++i) {
    engine::ui::Image* bar = bars[i]->get();
    if (!bar) continue;
    // FillTime is the time for a full 0..1 sweep: at 0.5 s, a change of 0.4 takes 0.2 s. Zero or
    // less jumps straight to the target.
    float step = FillTime > 0.f ? dt / FillTime : 1.f;
    bar->fillAmount = engine::Mathf::MoveTowards(bar->fillAmount, target_[i], step);
  }
}

}  // namespace game
