#pragma once
// Children in a column, top to bottom, `spacing` apart (see LayoutGroup).

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.f;
  void Arrange() const override;
  static void Reflect(Fields<VerticalLayoutGroup>& f);
};

}  // namespace engine::ui
