/*
 * Runs a level's countdown: each Update first tests for the end, then subtracts the frame time and
 * rewrites the display. Start publishes the timer as Instance, and a failed level is reported to
 * the game manager.
 */
#include "game/levels/TimeManager.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/assets/Serialize.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/levels/GameManager.h"

namespace game {

engine::Ref<TimeManager> TimeManager::Instance;

void TimeManager::Reflect(engine::Fields<TimeManager>& f) {
  f("Timer", &TimeManager::Timer)("TotalSeconds", &TimeManager::TotalSeconds)("TimerOn", &TimeManager::TimerOn)(
      "min", &TimeManager::min)("sec", &TimeManager::sec);
}

void TimeManager::Start() { Instance = this; }

void TimeManager::OnDestroy() {
  // Cleared only if still this timer, so a later one that took over stays registered.
  if (Instance.get() == this) Instance.reset();
}

void TimeManager::Update() {
  if (!TimerOn) return;
  if (static_cast<double>(TotalSeconds) <= 0.9) {
    if (GameManager* gm = GameManager::Instance.get()) gm->GameOver(FailReason::Timer);
    engine::Object::Destroy(this);
    // Stops the countdown at once, whenever the destruction takes effect.
    TimerOn = false;
    return;
  }
  TotalSeconds -= engine::Time::deltaTime();
  // For 125.5 s left, min is 2 and sec is 5, shown as "02 : 05".
  min = std::floor(TotalSeconds / 60.f);
  sec = std::floor(std::fmod(TotalSeconds, 60.f));
  if (engine::ui::Text* t = Timer.get()) t->text = fmt::format("{:02d} : {:02d}", static_cast<int>(min), static_cast<int>(sec));
}

}  // namespace game
