#pragma once
// Children in a grid of equal cells, filled row by row from the top-left: constraintCount columns (0:
// as many as fit the width). Each child is sized to cellSize.

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class GridLayoutGroup : public LayoutGroup {
 public:
  Vector2 cellSize{100.f, 100.f};
  Vector2 spacing{0.f, 0.f};
  int constraintCount = 0;  ///< columns; 0 fits the width

  void Arrange() const override;
  static void Reflect(Fields<GridLayoutGroup>& f);
};

}  // namespace engine::ui
