/*
 * Stacks the active children by their sizeDelta, aligning the column as one block and then each
 * child within the column's width.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void VerticalLayoutGroup::Reflect(Fields<VerticalLayoutGroup>& f) {
  f.Inherit<LayoutGroup>();
  f("spacing", &VerticalLayoutGroup::spacing);
}

void VerticalLayoutGroup::Arrange() const {
  auto kids = ActiveChildren();
  if (kids.empty()) return;
  Vector2 content(0.f);
  for (auto* k : kids) {
    content.y += k->sizeDelta.y;
    content.x = std::max(content.x, k->sizeDelta.x);
  }
  // Gaps lie only between children: heights 30 and 50 with spacing 10 make 90.
  content.y += spacing * static_cast<float>(kids.size() - 1);
  Vector2 o = AlignedOrigin(content);
  // The remainder picks the column. In a width of 100, a child 60 wide shifts by 0, 20 or 40.
  int col = static_cast<int>(childAlignment) % 3;
  float y = o.y;
  for (auto* k : kids) {
    Vector2 size = k->sizeDelta;
    float x = o.x + (content.x - size.x) * 0.5f * static_cast<float>(col);
    Place(*k, {x, y}, size);
    y += size.y + spacing;
  }
}

}  // namespace engine::ui
