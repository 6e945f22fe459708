/*
 * Answers what the groups at and above an element add up to, by walking the parent chain afresh
 * for each query, so a changed field counts at once.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"

namespace engine::ui {

void CanvasGroup::Reflect(Fields<CanvasGroup>& f) {
  f("alpha", &CanvasGroup::alpha)("interactable", &CanvasGroup::interactable)("blocksRaycasts", &CanvasGroup::blocksRaycasts)(
      "ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

namespace {
/// Visits the enabled groups from `element` upward until one ignores its parents; stops early when
/// `fn` returns false.
template <class F>
void WalkGroups(const GameObject& element, F fn) {
  for (const GameObject* g = &element; g; g = g->parent()) {
    bool stop = false;
    for (const CanvasGroup* cg : g->GetComponents<CanvasGroup>()) {
      if (!cg->enabled()) continue;
      if (!fn(*cg)) return;
      // Only noted here and acted on after the loop, so the other groups on the same object still
      // count before the walk ends.
      stop = stop || cg->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject& element) {
  float a = 1.f;
  WalkGroups(element, [&](const CanvasGroup& g) {
    // Clamped per group, so an alpha of 1.5 cannot make up for a faded parent: 1.5 and 0.5 give
    // 0.5.
    a *= Mathf::Clamp01(g.alpha);
    return true;
  });
  return a;
}

bool CanvasGroup::InteractableAt(const GameObject& element) {
  bool on = true;
  // An assignment, not a comparison: it stores the flag and also returns it, which ends the walk
  // at the first group that is off.
  WalkGroups(element, [&](const CanvasGroup& g) { return on = g.interactable; });
  return on;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& element) {
  bool on = true;
  WalkGroups(element, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
  return on;
}

}  // namespace engine::ui
