#pragma once
// How a screen-space canvas turns screen pixels into layout units (its scale factor).
//
// ConstantPixelSize: the factor is `scaleFactor`. ScaleWithScreenSize: the layout is authored for
// `referenceResolution`; the factor blends the width ratio and the height ratio in log space,
//   factor = 2 ^ lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), matchWidthOrHeight),
// so 0 keeps the authored width on every screen, 1 keeps the authored height (what landscape phones
// want: a 20:9 screen gets more room at the sides), 0.5 is the geometric mean.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler final : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.f;                      ///< ConstantPixelSize: pixels per unit (> 0)
  Vector2 referenceResolution{800.f, 600.f};    ///< ScaleWithScreenSize: the authored screen, pixels
  float matchWidthOrHeight = 0.f;               ///< 0 width .. 1 height
  float referencePixelsPerUnit = 100.f;         ///< sliced images: sprite texels per layout unit × this / 100

  /// The factor for a screen of this size (at least 1e-4).
  float FactorFor(float screenWidth, float screenHeight) const;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<CanvasScaler>& f);
};

}  // namespace engine::ui
