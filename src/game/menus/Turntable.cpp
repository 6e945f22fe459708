/*
 * Keeps one heading and writes it to the local rotation after each change, either spinning freely
 * or easing towards a parking heading.
 */
#include "game/menus/Turntable.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/math/Math.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace game {

void Turntable::Reflect(engine::Fields<Turntable>& f) {
  f("DegreesPerSecond", &Turntable::DegreesPerSecond)("StartHeading", &Turntable::StartHeading);
}

void Turntable::Start() {
  heading_ = StartHeading;
  Apply();
}

void Turntable::Apply() { transform().setLocalRotation(engine::Quat::Euler(0.f, heading_, 0.f)); }

void Turntable::Update() {
  float dt = engine::Time::unscaledDeltaTime();
  if (parking_) {
    elapsed_ = std::min(duration_, elapsed_ + dt);
    // A zero duration counts as finished, which avoids dividing by zero.
    float t = duration_ > 0.f ? elapsed_ / duration_ : 1.f;
    heading_ = from_ + (to_ - from_) * engine::Mathf::SmoothStep(0.f, 1.f, t);
  } else {
    heading_ = std::fmod(heading_ + DegreesPerSecond * dt, 360.f);
  }
  Apply();
}

// DeltaAngle gives the signed short way, so to_ may leave the 0 to 360 range: from 350 to heading
// 10 it is 370, not 10. Nothing clears parking_, so the free spin does not resume.
void Turntable::ParkAt(float heading, float seconds) {
  parking_ = true;
  from_ = heading_;
  to_ = heading_ + engine::Mathf::DeltaAngle(heading_, heading);
  duration_ = std::max(0.f, seconds);
  elapsed_ = 0.f;
  if (duration_ == 0.f) {
    heading_ = to_;
    Apply();
  }
}

}  // namespace game
