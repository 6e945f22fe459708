/*
 * Runs its parts strictly in order, with current_ marking the one in progress. Each part's Advance
 * returns its unused time, which feeds the next, or a negative value that stops the step there.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

Sequence& Sequence::Append(Tween& tween) {
  if (&tween == this) {
    Log::Error("a tween sequence cannot contain itself");
    return *this;
  }
  // Detach moves ownership out of the system, so the tween isn't stepped twice.
  TweenSystem* s = TweenSystem::Get();
  std::unique_ptr<Tween> owned = s ? s->Detach(tween) : nullptr;
  if (!owned) {
    Log::Error("a tween appended to a sequence must be a new tween that runs on its own");
    return *this;
  }
  parts_.push_back(std::move(owned));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // The empty Applier makes ValueTween apply nothing, leaving just the time.
  parts_.push_back(std::make_unique<ValueTween>(seconds, [] { return ValueTween::Applier(); }));
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  // Zero duration completes at once and passes all its time on.
  auto t = std::make_unique<ValueTween>(0.f, [] { return ValueTween::Applier(); });
  t->OnComplete(std::move(callback));
  parts_.push_back(std::move(t));
  return *this;
}

float Sequence::duration() const {
  float d = 0.f;
  for (const auto& p : parts_) d += p->delay() + p->duration();
  return d;
}

float Sequence::Advance(float dt) {
  if (finished_) return 0.f;
  if (targetLost()) {
    finished_ = true;
    return 0.f;
  }
  if (!started_) {  // the sequence's own delay, then its parts
    delayLeft_ -= dt;
    if (delayLeft_ > 0.f) return -1.f;
    dt = -delayLeft_;
    started_ = true;
  }
  while (current_ < parts_.size()) {
    // With parts of 0.2 s and 0.3 s, a step of 0.25 finishes the first and gives the second 0.05.
    float left = parts_[current_]->Advance(dt);
    if (left < 0.f) return -1.f;
    ++current_;
    dt = left;
  }
  Complete();
  return dt;
}

void Sequence::Finish(bool complete) {
  if (finished_) return;
  if (complete && !targetLost()) {
    // Remaining parts finish in order, so their end values and callbacks still happen.
    for (; current_ < parts_.size(); ++current_) parts_[current_]->Finish(true);
    Complete();
  }
  finished_ = true;
}

}  // namespace engine
