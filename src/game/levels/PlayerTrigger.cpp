/*
 * Boils the enter, stay and exit reports of single colliders down to one answer per car. Enter and
 * Exit keep the list of tagged colliders now inside, and Prune drops dead entries before that list
 * is judged; Stay compares step numbers and does not consult the list.
 */
#include "game/levels/PlayerTrigger.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace game {

void PlayerTrigger::Prune() {
  std::erase_if(inside_, [](const engine::Ref<engine::Collider>& c) { return !c || !c->gameObject().isLive(); });
}

bool PlayerTrigger::occupied() {
  Prune();
  return !inside_.empty();
}

bool PlayerTrigger::Enter(engine::Collider& other) {
  if (!other.gameObject().CompareTag(tag_)) return false;
  Prune();
  // Read after the prune and before the add: a collider destroyed inside no longer hides a new
  // entry.
  bool first = inside_.empty();
  if (std::none_of(inside_.begin(), inside_.end(), [&](const auto& c) { return c.get() == &other; })) inside_.emplace_back(&other);
  return first;
}

bool PlayerTrigger::Stay(engine::Collider& other) {
  if (!other.gameObject().CompareTag(tag_)) return false;
  // With two hull colliders in step 7, the first call stores 7 and returns true, the second finds
  // 7 and returns false.
  uint64_t step = engine::Time::state().fixedStepCount;
  if (step == lastStayStep_) return false;
  lastStayStep_ = step;
  return true;
}

bool PlayerTrigger::Exit(engine::Collider& other) {
  if (!other.gameObject().CompareTag(tag_)) return false;
  std::erase_if(inside_, [&](const auto& c) { return c.get() == &other; });
  Prune();
  return inside_.empty();
}

}  // namespace game
