#pragma once
// Settings shared by a whole subtree of user-interface elements: `alpha` multiplies the opacity of
// every graphic below it, `interactable` off disables every button below it (they show their
// disabled colour and ignore pointers), and `blocksRaycasts` off makes every graphic below it
// transparent to pointers (they fall through to whatever lies underneath). Nested groups combine:
// alphas multiply, the flags must all be on; a group with ignoreParentGroups stops the walk upward.
// Disabled groups count for nothing.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace engine::ui {

class CanvasGroup final : public Component {
 public:
  float alpha = 1.f;  ///< 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  /// Product of the alphas of the enabled groups at and above `element`.
  static float AlphaOf(const GameObject& element);
  static bool InteractableAt(const GameObject& element);
  static bool BlocksRaycastsAt(const GameObject& element);

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<CanvasGroup>& f);
};

}  // namespace engine::ui
