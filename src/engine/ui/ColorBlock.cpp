/*
 * Ties each data name to its field, so a renamed string here no longer matches data that was
 * written with the old one.
 */
#include "engine/ui/ColorBlock.h"

#include "engine/assets/Serialize.h"

namespace engine::ui {

void ColorBlock::Reflect(Fields<ColorBlock>& f) {
  f("normalColor", &ColorBlock::normalColor)("highlightedColor", &ColorBlock::highlightedColor)(
      "pressedColor", &ColorBlock::pressedColor)("disabledColor", &ColorBlock::disabledColor)(
      "colorMultiplier", &ColorBlock::colorMultiplier)("fadeDuration", &ColorBlock::fadeDuration);
}

}  // namespace engine::ui
