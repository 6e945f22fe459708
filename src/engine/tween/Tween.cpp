/*
 * Carries a tween from delay through Begin and Apply to Complete, whether stepped by Advance or
 * ended early by Finish. The finished_ flag makes later calls to either do nothing.
 */
#include "engine/tween/Tween.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

namespace {
// Counts from 1, leaving 0 for an empty handle.
uint64_t NextTweenId() {
  static uint64_t next = 0;
  return ++next;
}
}  // namespace

bool TweenHandle::IsActive() const {
  TweenSystem* s = TweenSystem::Get();
  // Find searches top-level tweens only, so one moved into a sequence reads as inactive.
  Tween* t = s ? s->Find(id_) : nullptr;
  return t && !t->finished();
}

void TweenHandle::Kill(bool complete) const {
  TweenSystem* s = TweenSystem::Get();
  if (Tween* t = s ? s->Find(id_) : nullptr) t->Finish(complete);
}

Tween::Tween() : id_(NextTweenId()) {}

Tween& Tween::SetEase(Ease ease) {
  ease_ = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  delay_ = seconds > 0.f ? seconds : 0.f;
  delayLeft_ = delay_;
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  unscaled_ = unscaledTime;
  return *this;
}
Tween& Tween::SetTarget(const Object& target) {
  target_ = Ref<Object>::FromParts(&target, const_cast<Object*>(&target));
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
  onComplete_ = std::move(callback);
  return *this;
}

float Tween::Advance(float dt) {
  if (finished_) return 0.f;
  if (targetLost()) {
    finished_ = true;  // quietly: the thing it animated is gone
    return 0.f;
  }
  if (!started_) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0.f) return -1.f;
    // The overshoot counts as animation time: 0.010 s of delay left and a 0.016 s step give 0.006
    // s.
    dt = -delayLeft_;
    started_ = true;
    Begin();
  }
  elapsed_ += dt;
  float p = duration_ > 0.f ? elapsed_ / duration_ : 1.f;
  if (p < 1.f) {
    Apply(Evaluate(ease_, p));
    return -1.f;
  }
  Apply(1.f);
  float left = duration_ > 0.f ? elapsed_ - duration_ : dt;
  Complete();
  // Never negative here, since callers read that as still running.
  return left < 0.f ? 0.f : left;
}

void Tween::Finish(bool complete) {
  if (finished_) return;
  if (complete && !targetLost()) {
    if (!started_) {
      started_ = true;
      // Begin must run first, or a ValueTween would have no applier for the end value.
      Begin();
    }
    Apply(1.f);
    Complete();
  }
  finished_ = true;
}

void Tween::Complete() {
  // Set before the callback, so killing this tween from inside it does nothing.
  finished_ = true;
  if (!onComplete_) return;
  try {
    onComplete_();
  } catch (const std::exception& e) {
    Log::Error("a tween's completion callback threw: {}", e.what());
  } catch (...) {
    Log::Error("a tween's completion callback threw");
  }
}

ValueTween::ValueTween(float duration, std::function<Applier()> begin) : begin_(std::move(begin)) {
  duration_ = duration > 0.f ? duration : 0.f;
}

void ValueTween::Begin() {
  // Called late, so begin_ sees the start value as it is after the delay.
  if (begin_) apply_ = begin_();
}

void ValueTween::Apply(float eased) {
  if (apply_) apply_(eased);
}

}  // namespace engine
