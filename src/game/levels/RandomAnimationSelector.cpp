/*
 * Draws a random entry of OverRiderController and sets it as the controller of the Animator on the
 * same object. Start and OnEnable both go through Select, each call draws anew, and the latest
 * draw stands.
 */
#include "game/levels/RandomAnimationSelector.h"

#include "engine/animation/Animator.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace game {

void RandomAnimationSelector::Reflect(engine::Fields<RandomAnimationSelector>& f) {
  f("OverRiderController", &RandomAnimationSelector::OverRiderController);
}

void RandomAnimationSelector::Start() { Select(); }
void RandomAnimationSelector::OnEnable() { Select(); }

void RandomAnimationSelector::Select() {
  Anim = GetComponent<engine::Animator>();
  engine::Animator* anim = Anim.get();
  if (!anim) return;
  // An empty list must stop here, before an index is drawn and used; last_ then keeps its earlier
  // value.
  if (OverRiderController.empty()) {
    engine::Log::Error("[{}] RandomAnimationSelector has no animation sets", objectName());
    return;
  }
  const int i = engine::Random::Range(0, static_cast<int>(OverRiderController.size()) - 1);
  engine::Log::Debug("Index Value:{}", i);
  last_ = i;
  anim->SetController(OverRiderController[static_cast<size_t>(i)]);
}

}  // namespace game
