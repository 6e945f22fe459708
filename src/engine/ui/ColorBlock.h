#pragma once
// The state colours of a button's colour-tint transition. The target graphic's tint becomes the state's
// colour × colorMultiplier, faded over fadeDuration seconds of real time.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"

namespace engine::ui {

struct ColorBlock {
  Color normalColor{1.f, 1.f, 1.f, 1.f};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;  ///< 1..5
  float fadeDuration = 0.1f;    ///< seconds, real time

  static void Reflect(Fields<ColorBlock>& f);
};

}  // namespace engine::ui
