#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace engine {

TweenSystem& TweenSystem::Install(Runtime& runtime) { return *runtime.AddSystem(std::make_unique<TweenSystem>()); }

TweenSystem* TweenSystem::Get() {
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<TweenSystem>() : nullptr;
}

Tween& TweenSystem::Add(std::unique_ptr<Tween> tween) {
  const Runtime& rt = Runtime::Current();
  // Made outside a frame (set-up code): it runs from the next frame; made in a frame: from the one after.
  tween->firstFrame = rt.inFrame() ? rt.time().frameCount + 1 : rt.time().frameCount;
  tweens_.push_back(std::move(tween));
  return *tweens_.back();
}

std::unique_ptr<Tween> TweenSystem::Detach(const Tween& tween) {
  for (auto& t : tweens_)
    if (t.get() == &tween) {
      std::unique_ptr<Tween> out = std::move(t);
      return out;  // the empty slot is dropped at the end of the next step
    }
  return nullptr;
}

Tween* TweenSystem::Find(uint64_t id) const {
  for (const auto& t : tweens_)
    if (t && t->id() == id) return t.get();
  return nullptr;
}

int TweenSystem::Kill(const Object& target, bool complete) {
  int n = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween* t = tweens_[i].get();
    if (t && !t->finished() && t->target().object() == &target) {
      t->Finish(complete);
      ++n;
    }
  }
  return n;
}

void TweenSystem::KillAll() {
  for (size_t i = 0; i < tweens_.size(); ++i)
    if (Tween* t = tweens_[i].get()) t->Finish(false);
}

int TweenSystem::activeCount() const {
  int n = 0;
  for (const auto& t : tweens_) n += t && !t->finished();
  return n;
}

void TweenSystem::BeforeUpdate() {
  const Runtime& rt = Runtime::Current();
  const uint64_t frame = rt.time().frameCount;
  const float scaled = rt.time().deltaTime, unscaled = rt.time().unscaledDeltaTime;
  // By index: callbacks may add tweens (they wait for the next frame).
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween* t = tweens_[i].get();
    if (!t || t->finished() || frame < t->firstFrame) continue;
    t->Advance(t->unscaledTime() ? unscaled : scaled);
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t || t->finished(); }),
                tweens_.end());
}

}  // namespace engine
