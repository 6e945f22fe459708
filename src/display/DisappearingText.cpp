/*
 * Both trigger handlers pass their kind of event to OnBodyCrossed, which starts the fade routine
 * on the first match. The routine lowers the text's alpha frame by frame, then destroys the text's
 * object.
 */
#include "display/DisappearingText.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

template <>
struct engine::EnumNames<kit::DisappearAction> {
  static constexpr std::pair<kit::DisappearAction, const char*> values[] = {
      {kit::DisappearAction::OnTriggerEnter, "OnTriggerEnter"}, {kit::DisappearAction::OnTriggerExit, "OnTriggerExit"}};
};

namespace kit {

void DisappearingText::Reflect(engine::Fields<DisappearingText>& f) {
  f("Text", &DisappearingText::Text)("DisappearTime", &DisappearingText::DisappearTime)("Action", &DisappearingText::Action);
}

void DisappearingText::OnTriggerEnter(engine::Collider&) { OnBodyCrossed(DisappearAction::OnTriggerEnter); }
void DisappearingText::OnTriggerExit(engine::Collider&) { OnBodyCrossed(DisappearAction::OnTriggerExit); }

void DisappearingText::OnBodyCrossed(DisappearAction crossing) {
  // fade_ is not cleared when the routine ends, which keeps the fade from starting twice.
  if (fade_ || crossing != Action) return;
  fade_ = StartRoutine(OnDisappear());
}

engine::Routine DisappearingText::OnDisappear() {
  float timer = DisappearTime;
  while (timer > 0.f) {
    timer -= engine::Time::deltaTime();
    // With DisappearTime 3, 0.75 s in gives 2.25 / 3 = 0.75. The max keeps the last step, where
    // timer can drop below 0, from giving a negative alpha.
    if (engine::ui::Text* t = Text.get()) t->color.a = DisappearTime > 0.f ? std::max(0.f, timer) / DisappearTime : 0.f;
    co_await engine::NextFrame();
  }
  if (engine::ui::Text* t = Text.get()) engine::Object::Destroy(&t->gameObject());
}

}  // namespace kit
