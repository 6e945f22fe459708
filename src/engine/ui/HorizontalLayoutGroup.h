#pragma once
// Children in a row, left to right, `spacing` apart (see LayoutGroup).

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.f;
  void Arrange() const override;
  static void Reflect(Fields<HorizontalLayoutGroup>& f);
};

}  // namespace engine::ui
