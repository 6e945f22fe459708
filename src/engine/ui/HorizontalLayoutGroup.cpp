/*
 * Lines the active children up in a row at their own sizeDelta, after measuring the row as a whole
 * to align it.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void HorizontalLayoutGroup::Reflect(Fields<HorizontalLayoutGroup>& f) {
  f.Inherit<LayoutGroup>();
  f("spacing", &HorizontalLayoutGroup::spacing);
}

void HorizontalLayoutGroup::Arrange() const {
  auto kids = ActiveChildren();
  if (kids.empty()) return;
  Vector2 content(0.f);
  for (auto* k : kids) {
    content.x += k->sizeDelta.x;
    content.y = std::max(content.y, k->sizeDelta.y);
  }
  content.x += spacing * static_cast<float>(kids.size() - 1);
  Vector2 o = AlignedOrigin(content);
  // Dividing by 3 leaves the vertical part of the alignment, 0 to 2. A child 30 high in a row 50
  // high is then offset by 0, 10 or 20.
  int row = static_cast<int>(childAlignment) / 3;
  float x = o.x;
  for (auto* k : kids) {
    Vector2 size = k->sizeDelta;
    float y = o.y + (content.y - size.y) * 0.5f * static_cast<float>(row);
    Place(*k, {x, y}, size);
    x += size.x + spacing;
  }
}

}  // namespace engine::ui
