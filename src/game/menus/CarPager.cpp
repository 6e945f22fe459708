/*
 * Turns drags and menu inputs into next or previous steps of the car selection. Both paths do
 * nothing without a Selection or while the get-in sequence plays. A drag stores its start position
 * and time, and is judged only once, when it ends.
 */
#include "game/menus/CarPager.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/GetInSequence.h"

namespace game {

namespace {
// Looks the name up in the bindings before querying it, so an unbound input or an absent input
// system reads as not pressed.
bool Pressed(const char* name) {
  const engine::InputSystem* in = engine::Runtime::Current().GetSystem<engine::InputSystem>();
  return in && in->bindings().IndexOf(name) >= 0 && engine::Input::GetButtonDown(name);
}
}  // namespace

void CarPager::Reflect(engine::Fields<CarPager>& f) {
  f("Selection", &CarPager::Selection)("GetIn", &CarPager::GetIn)("SwipeDistance", &CarPager::SwipeDistance)(
      "FlickSpeed", &CarPager::FlickSpeed);
}

bool CarPager::Busy() const { return GetIn && GetIn->playing(); }

void CarPager::Update() {
  CharacterSelection* s = Selection.get();
  if (!s || Busy()) return;
  if (Pressed("MenuNext")) s->btnNextCharacter();
  else if (Pressed("MenuPrevious")) s->btnPreviousCharacter();
}

void CarPager::OnBeginDrag(engine::ui::PointerEventData& e) {
  // Measured from the press position, so travel before the drag was recognised counts too.
  start_ = e.pressPosition.x;
  startTime_ = engine::Time::unscaledTime();
}

void CarPager::OnDrag(engine::ui::PointerEventData&) {}

void CarPager::OnEndDrag(engine::ui::PointerEventData& e) {
  CharacterSelection* s = Selection.get();
  if (!s || Busy()) return;
  const engine::ui::Canvas* canvas = engine::ui::CanvasOf(gameObject());
  float unit = canvas ? canvas->scaleFactor() : 1.f;  // pixels per layout unit
  float dx = (e.position.x - start_) / unit;
  // The floor of 1 ms avoids dividing by zero when a drag begins and ends in the same frame.
  float seconds = std::max(1e-3f, engine::Time::unscaledTime() - startTime_);
  bool far = std::abs(dx) >= SwipeDistance;
  // With the default 120 and 900, a flick of 60 units in 0.05 s pages (60 >= 36, 1200 units/s),
  // but one of 30 units never does, however fast.
  bool quick = std::abs(dx) >= SwipeDistance * 0.3f && std::abs(dx) / seconds >= FlickSpeed;
  if (!far && !quick) return;
  if (dx < 0.f) s->btnNextCharacter();
  else s->btnPreviousCharacter();
}

}  // namespace game
