#pragma once
// An outline around a graphic. Text gets a true outline from its distance field: a band of
// effectColor max(|effectDistance.x|, |effectDistance.y|) layout units wide around every glyph (at
// most about 0.16 of the font size). Images get four copies offset by ±effectDistance behind them.

#include "engine/ui/Shadow.h"

namespace engine::ui {

class Outline final : public Shadow {
 public:
  void ModifyMesh(UIMesh& mesh, bool distanceField) const override;
  static void Reflect(Fields<Outline>& f);
};

}  // namespace engine::ui
