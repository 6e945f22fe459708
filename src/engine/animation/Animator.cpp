/*
 * Runs an AnimatorController on one object. Reset binds the controller, fills the parameter tables
 * with its defaults and enters the default state. After that the setters write values_, and each
 * Update tests transitions against them through Holds, enters at most one new state and samples
 * the current clip. bound_ is the controller the tables and state_ were built for, so state_ is an
 * index into that controller's list alone.
 */
#include "engine/animation/Animator.h"

#include <mutex>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

// Ids are handed out in order of first use, starting at 1, and not computed from the text. Two
// names therefore cannot collide, but an id may differ between runs and should not be stored. The
// table is shared by all animators, hence the lock.
int Animator::StringToHash(std::string_view name) {
  static std::mutex mutex;
  static std::unordered_map<std::string, int> ids;
  std::lock_guard lock(mutex);
  auto [it, added] = ids.emplace(std::string(name), static_cast<int>(ids.size()) + 1);
  return it->second;
}

bool Animator::Known(int id) const { return types_.count(id) > 0; }

void Animator::SetBool(int id, bool v) {
  // Until a controller is bound types_ is empty and every id would be unknown, so the first setter
  // call binds it.
  if (!bound_ && controller) Reset();
  if (!Known(id)) {
    if (warned_.insert(id).second) Log::Warning("[{}] Animator has no parameter with id {}", objectName(), id);
    return;
  }
  values_[id] = v ? 1.f : 0.f;
}
bool Animator::GetBool(int id) const {
  auto it = values_.find(id);
  return it != values_.end() && it->second > 0.5f;
}
void Animator::SetFloat(int id, float v) {
  if (!bound_ && controller) Reset();
  if (Known(id)) values_[id] = v;
}
float Animator::GetFloat(std::string_view name) const {
  auto it = values_.find(StringToHash(name));
  return it == values_.end() ? 0.f : it->second;
}
void Animator::SetTrigger(std::string_view name) { SetBool(StringToHash(name), true); }
void Animator::ResetTrigger(std::string_view name) { SetBool(StringToHash(name), false); }

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller = std::move(c);
  // Reset clears values_, so the old values are copied first and put back where the new controller
  // has the same parameter. The state is not kept; play starts again in the default state.
  std::unordered_map<int, float> keep = values_;
  Reset();
  for (auto& [id, v] : keep)
    if (Known(id)) values_[id] = v;
}

void Animator::Reset() {
  bound_ = controller.get();
  values_.clear();
  types_.clear();
  state_ = -1;
  time_ = 0.f;
  if (!bound_) return;
  for (const auto& p : bound_->parameters) {
    int id = StringToHash(p.name);
    types_[id] = p.type;
    values_[id] = p.defaultValue;
  }
  Enter(bound_->StateIndex(bound_->defaultState));
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0.f;
  if (!bound_ || state_ < 0) return;
  const auto& st = bound_->states[static_cast<size_t>(state_)];
  // Applies the first frame at once, so the object does not show the old pose until the next
  // Update.
  if (st.clip) st.clip->Sample(gameObject(), 0.f);
}

bool Animator::Play(std::string_view name) {
  if (!bound_ && controller) Reset();
  if (!bound_) return false;
  int i = bound_->StateIndex(std::string(name));
  if (i < 0) return false;
  Enter(i);
  return true;
}

std::string Animator::currentStateName() const {
  if (!bound_ || state_ < 0) return {};
  return bound_->states[static_cast<size_t>(state_)].name;
}

float Animator::normalizedTime() const {
  if (!bound_ || state_ < 0) return 0.f;
  const auto& clip = bound_->states[static_cast<size_t>(state_)].clip;
  // Play time is not wrapped: 2.5 seconds into a 1 second clip gives 2.5. A state without a clip
  // counts as finished, so an exitTime of 1 passes immediately.
  return clip && clip->length > 0.f ? time_ / clip->length : 1.f;
}

bool Animator::Holds(const AnimatorController::Transition& t) {
  // A negative exitTime means the transition does not wait for the clip.
  if (t.exitTime >= 0.f && normalizedTime() < t.exitTime) return false;
  using Mode = AnimatorController::Condition::Mode;
  for (const auto& c : t.conditions) {
    float v = values_[StringToHash(c.parameter)];
    switch (c.mode) {
      case Mode::Equals: if (std::abs(v - c.threshold) > 1e-6f) return false; break;
      case Mode::Greater: if (!(v > c.threshold)) return false; break;
      case Mode::Less: if (!(v < c.threshold)) return false; break;
      case Mode::Trigger: if (v < 0.5f) return false; break;
    }
  }
  // Triggers are cleared after all conditions have passed; a transition that fails on another
  // condition leaves them set for later.
  for (const auto& c : t.conditions)
    if (c.mode == Mode::Trigger) values_[StringToHash(c.parameter)] = 0.f;  // consumed
  return true;
}

void Animator::Awake() { Reset(); }

void Animator::Update() {
  // `controller` is a public field and can be assigned directly; this notices the change and
  // rebinds with the values kept.
  if (bound_ != controller.get()) SetController(controller);
  if (!bound_ || state_ < 0) return;
  const std::string current = bound_->states[static_cast<size_t>(state_)].name;
  int next = -1;
  for (const auto& t : bound_->transitions)
    if (t.from == "Any" && t.to != current && Holds(t)) {
      next = bound_->StateIndex(t.to);
      break;
    }
  // Transitions from the current state are tried when no "Any" transition was taken; the first
  // match in list order wins.
  if (next < 0)
    for (const auto& t : bound_->transitions)
      if (t.from == current && Holds(t)) {
        next = bound_->StateIndex(t.to);
        break;
      }
  if (next >= 0) Enter(next);
  const auto& st = bound_->states[static_cast<size_t>(state_)];
  time_ += Time::deltaTime() * speed * st.speed;
  if (st.clip) st.clip->Sample(gameObject(), st.clip->WrapTime(time_));
}

void Animator::Reflect(Fields<Animator>& f) { f("controller", &Animator::controller)("speed", &Animator::speed); }

}  // namespace engine
