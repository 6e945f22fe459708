/*
 * Places the active children in equal cells, row by row. Arrange settles the column count,
 * measures the whole block so that AlignedOrigin can position it, then derives each cell from the
 * child's index.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void GridLayoutGroup::Reflect(Fields<GridLayoutGroup>& f) {
  f.Inherit<LayoutGroup>();
  f("cellSize", &GridLayoutGroup::cellSize)("spacing", &GridLayoutGroup::spacing)("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::Arrange() const {
  auto kids = ActiveChildren();
  if (kids.empty()) return;
  int columns = constraintCount;
  if (columns <= 0) {
    const RectTransform* self = GetComponent<RectTransform>();
    float width = (self ? self->rect().width : 0.f) - padding.x - padding.y;
    // Adding one spacing to the width offsets the gap the last column lacks: width 320, cells 100
    // and spacing 10 give 330 / 110 = 3 columns.
    columns = std::max(1, static_cast<int>(std::floor((width + spacing.x) / std::max(1e-3f, cellSize.x + spacing.x))));
  }
  int n = static_cast<int>(kids.size());
  // Rows round up: 7 children in 3 columns need (7 + 2) / 3 = 3.
  int cols = std::min(columns, n), rows = (n + columns - 1) / columns;
  Vector2 content(static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x,
                  static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
  Vector2 o = AlignedOrigin(content);
  for (int i = 0; i < n; ++i) {
    int c = i % columns, r = i / columns;
    Place(*kids[static_cast<size_t>(i)], o + Vector2(static_cast<float>(c) * (cellSize.x + spacing.x), static_cast<float>(r) * (cellSize.y + spacing.y)),
          cellSize);
  }
}

}  // namespace engine::ui
