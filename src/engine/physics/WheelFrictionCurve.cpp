/*
 * Maps a slip to a friction value by working on its magnitude and putting the sign back last, and
 * registers the curve's fields by name.
 */
#include "engine/physics/WheelFrictionCurve.h"

#include <cmath>

#include "engine/assets/Serialize.h"

namespace engine {

float WheelFrictionCurve::Evaluate(float slip) const {
  float s = std::abs(slip);
  float sign = slip < 0.f ? -1.f : 1.f;
  float f;
  if (s < extremumSlip) {
    float a = s / extremumSlip;
    // The cubic's slope, 1 + 2a - 3a², reaches 0 at a = 1. With the defaults, slip 0.2 gives a =
    // 0.5 and f = 0.625.
    f = extremumValue * (a + a * a - a * a * a);
  } else if (s < asymptoteSlip) {
    float b = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    f = extremumValue + (asymptoteValue - extremumValue) * (3.f * b * b - 2.f * b * b * b);
  } else {
    f = asymptoteValue;
  }
  return sign * f;
}

void WheelFrictionCurve::Reflect(Fields<WheelFrictionCurve>& f) {
  f("extremumSlip", &WheelFrictionCurve::extremumSlip)("extremumValue", &WheelFrictionCurve::extremumValue)(
      "asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)("asymptoteValue", &WheelFrictionCurve::asymptoteValue)(
      "stiffness", &WheelFrictionCurve::stiffness);
}

}  // namespace engine
