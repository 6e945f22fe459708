/*
 * Works out where layout children go: ActiveChildren picks them, AlignedOrigin finds where their
 * block starts, and Place writes a child's anchors, size and position.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void LayoutGroup::Reflect(Fields<LayoutGroup>& f) { f("padding", &LayoutGroup::padding)("childAlignment", &LayoutGroup::childAlignment); }

std::vector<RectTransform*> LayoutGroup::ActiveChildren() const {
  std::vector<RectTransform*> out;
  for (const auto& c : gameObject().children())
    if (c->activeSelf() && !c->destroying())
      if (auto* r = c->GetComponent<RectTransform>()) out.push_back(r);
  return out;
}

// Turns a y-down offset into the y-up anchored position of the pivot: a 100x40 child with a
// centred pivot and topLeft (10, 20) gets (60, -40).
void LayoutGroup::Place(RectTransform& child, const Vector2& topLeft, const Vector2& size) {
  child.anchorMin = child.anchorMax = Vector2(0.f, 1.f);
  child.sizeDelta = size;
  child.setAnchoredPosition({topLeft.x + child.pivot.x * size.x, -(topLeft.y + (1.f - child.pivot.y) * size.y)});
}

Vector2 LayoutGroup::AlignedOrigin(const Vector2& content) const {
  const RectTransform* self = GetComponent<RectTransform>();
  Vector2 area = self ? self->rect().size() : Vector2(0.f);
  area -= Vector2(padding.x + padding.y, padding.z + padding.w);
  // Splits the enum value into a 3x3 grid: 4 is column 1, row 1, which puts half the free space
  // before the block.
  int a = static_cast<int>(childAlignment), col = a % 3, row = a / 3;
  Vector2 free = area - content;
  return {padding.x + free.x * 0.5f * static_cast<float>(col), padding.z + free.y * 0.5f * static_cast<float>(row)};
}

}  // namespace engine::ui
