/*
 * Runs a chain of gates that are siblings under one parent, with sibling order as the route. Start
 * aims the guide arrow at the first active gate. Passing a gate activates the next one, moves the
 * arrow to it and switches the passed gate off.
 */
#include "game/levels/CheckPoint.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "game/levels/Arrow.h"

namespace game {

void CheckPoint::Reflect(engine::Fields<CheckPoint>& f) { f("CurrentTarget", &CheckPoint::CurrentTarget); }

void CheckPoint::Start() {
  engine::Transform* chain = transform().parent();
  if (!chain) return;
  Arrow* arrow = Arrow::Instance.get();
  if (!arrow) {
    engine::Log::Error("[{}] CheckPoint: there is no guide arrow in the scene", objectName());
    return;
  }
  // The first child stands in when no gate is active.
  engine::Transform* first = chain->GetChild(0);
  for (int i = 0; i < chain->childCount(); ++i)
    if (chain->GetChild(i)->gameObject().activeSelf()) {
      first = chain->GetChild(i);
      break;
    }
  arrow->Target = first;
}

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
  if (!car_.Enter(other)) return;
  engine::Transform* chain = transform().parent();
  if (!chain) return;
  const int k = transform().GetSiblingIndex();
  const int n = chain->childCount();
  for (int i = 0; i < k; ++i)
    if (chain->GetChild(i)->gameObject().activeSelf()) return;  // an earlier gate is still to be passed
  Arrow* arrow = Arrow::Instance.get();
  // With three gates, 0 and 1 lead to the next sibling; gate 2 has none, so the arrow turns to the
  // tagged object, or to nothing if none is found.
  if (k < n - 1) {
    CurrentTarget = k + 1;
    engine::Transform* next = chain->GetChild(k + 1);
    if (arrow) arrow->Target = next;
    next->gameObject().SetActive(true);
  } else if (arrow) {
    engine::GameObject* target = engine::GameObject::FindWithTag(Constants::ArrowTargetTag);
    arrow->Target = target ? &target->transform() : nullptr;
    if (!target) engine::Log::Error("[{}] CheckPoint: the chain ends but no object is tagged \"{}\"", objectName(), Constants::ArrowTargetTag);
  }
  // Switching off also unblocks later gates, which refuse while an earlier one is active.
  gameObject().SetActive(false);
}

}  // namespace game

namespace game {
void CheckPoint::OnTriggerExit(engine::Collider& other) { car_.Exit(other); }
}  // namespace game
