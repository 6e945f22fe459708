/*
 * Computes the scale factor from the screen size and the authored settings, keeping the result
 * finite and positive.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"

template <>
struct engine::EnumNames<engine::ui::ScaleMode> {
  static constexpr std::pair<engine::ui::ScaleMode, const char*> values[] = {
      {engine::ui::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
      {engine::ui::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

namespace engine::ui {

void CanvasScaler::Reflect(Fields<CanvasScaler>& f) {
  f("uiScaleMode", &CanvasScaler::uiScaleMode)("scaleFactor", &CanvasScaler::scaleFactor)(
      "referenceResolution", &CanvasScaler::referenceResolution)("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)(
      "referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

float CanvasScaler::FactorFor(float screenWidth, float screenHeight) const {
  float f = scaleFactor;
  // Any size that is not positive leaves the plain scaleFactor in use, because its logarithm would
  // not be finite.
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0.f && referenceResolution.y > 0.f &&
      screenWidth > 0.f && screenHeight > 0.f) {
    float lw = std::log2(screenWidth / referenceResolution.x);
    float lh = std::log2(screenHeight / referenceResolution.y);
    // For a reference of 800 x 600 on a 1600 x 600 screen, lw is 1 and lh is 0; a match of 0.5
    // gives 2 ^ 0.5, about 1.41.
    f = std::exp2(Mathf::Lerp(lw, lh, matchWidthOrHeight));
  }
  // Zero and negative factors become 1e-4, so callers can divide by the result.
  return std::isfinite(f) ? std::max(f, 1e-4f) : 1.f;
}

}  // namespace engine::ui
