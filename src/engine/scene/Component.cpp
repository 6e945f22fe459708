/*
 * Passes a component's queries on to its game object and its routine calls to the current Runtime.
 * Changing the enabled flag reaches the lifecycle callbacks only for an awoken component on a live
 * object. In other cases the flag is just stored, and GameObject::BecomeLive reads it later.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

Component::Component() = default;

Component::~Component() {
  if (Runtime* rt = Runtime::TryCurrent()) {
    // The derived part is already gone, so this reaches only the empty base OnDisable. The call
    // still matters: it clears the slot in the frame list, which would otherwise keep a dangling
    // pointer.
    if (frameListIndex_ >= 0 || enabledCalled_) rt->OnNoLongerActiveAndEnabled(this);
    rt->StopAllRoutines(*this);
  }
}

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::objectName() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag() == t; }

void Component::setEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!gameObject_ || !gameObject_->isLive() || !awoken_ || destroying_) return;
  if (value) {
    if (!enabledCalled_) Runtime::Current().OnBecameActiveAndEnabled(this);
  } else if (enabledCalled_) {
    Runtime::Current().OnNoLongerActiveAndEnabled(this);
  }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->isLive(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!gameObject_ || !gameObject_->isLive()) {
    Log::Warning("[{}] a routine could not be started because the object is inactive",
                 gameObject_ ? gameObject_->name() : std::string("?"));
    return {};
  }
  return Runtime::Current().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  if (Runtime* rt = Runtime::TryCurrent()) rt->StopRoutine(handle);
}

void Component::StopAllRoutines() {
  if (Runtime* rt = Runtime::TryCurrent()) rt->StopAllRoutines(*this);
}

}  // namespace engine
