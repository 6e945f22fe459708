#pragma once
// The tyre's two-piece friction curve: force per unit load as a function of slip. Odd in the slip,
// through (0, 0), (extremumSlip, extremumValue) with zero slope, (asymptoteSlip, asymptoteValue) with
// zero slope, flat after. `stiffness` multiplies the curve (the ground surface sets it; 0 = no grip).

#include "engine/assets/FieldsFwd.h"

namespace engine {

struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.f;

  /// The curve at `slip` without the stiffness (odd: Evaluate(−s) = −Evaluate(s)).
  float Evaluate(float slip) const;

  static void Reflect(Fields<WheelFrictionCurve>& f);
};

}  // namespace engine
