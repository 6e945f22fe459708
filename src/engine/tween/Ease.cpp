/*
 * Turns a time fraction into an eased fraction by clamping it and handing it to the matching
 * tweeny curve, with the exponential curves pinned at their ends. It keeps no state, so the same
 * input gives the same result.
 */
#include "engine/tween/Ease.h"

#include <cstdint>  // tweeny's headers use the fixed-width types without including it
#include <tweeny/tweeny.h>

#include <algorithm>

namespace engine {

float Evaluate(Ease ease, float t) {
  // Only the input is clamped. The result may leave 0..1: BackIn at 0.5 gives about -0.0877.
  t = std::clamp(t, 0.f, 1.f);
  using E = tweeny::easing;
  // Always from 0 to 1: some of tweeny's curves (bounceIn) assume a start of 0.
  switch (ease) {
    case Ease::Linear: return E::linear.run(t, 0.f, 1.f);
    case Ease::QuadIn: return E::quadraticIn.run(t, 0.f, 1.f);
    // Out curves start fast and In curves start slowly: at 0.5 QuadOut gives 0.75, while QuadIn
    // gives 0.25.
    case Ease::QuadOut: return E::quadraticOut.run(t, 0.f, 1.f);
    case Ease::QuadInOut: return E::quadraticInOut.run(t, 0.f, 1.f);
    case Ease::CubicIn: return E::cubicIn.run(t, 0.f, 1.f);
    case Ease::CubicOut: return E::cubicOut.run(t, 0.f, 1.f);
    case Ease::CubicInOut: return E::cubicInOut.run(t, 0.f, 1.f);
    case Ease::QuartIn: return E::quarticIn.run(t, 0.f, 1.f);
    case Ease::QuartOut: return E::quarticOut.run(t, 0.f, 1.f);
    case Ease::QuartInOut: return E::quarticInOut.run(t, 0.f, 1.f);
    case Ease::QuintIn: return E::quinticIn.run(t, 0.f, 1.f);
    case Ease::QuintOut: return E::quinticOut.run(t, 0.f, 1.f);
    case Ease::QuintInOut: return E::quinticInOut.run(t, 0.f, 1.f);
    case Ease::SineIn: return E::sinusoidalIn.run(t, 0.f, 1.f);
    case Ease::SineOut: return E::sinusoidalOut.run(t, 0.f, 1.f);
    case Ease::SineInOut: return E::sinusoidalInOut.run(t, 0.f, 1.f);
    // The exponential formula only approaches its end: 2^-10, about 0.001, would remain at t = 0,
    // so a tween would start with a small jump. ExpoOut has the same gap at t = 1, and ExpoInOut
    // has half of it at both ends.
    case Ease::ExpoIn: return t <= 0.f ? 0.f : E::exponentialIn.run(t, 0.f, 1.f);
    case Ease::ExpoOut: return t >= 1.f ? 1.f : E::exponentialOut.run(t, 0.f, 1.f);
    case Ease::ExpoInOut: return t <= 0.f ? 0.f : t >= 1.f ? 1.f : E::exponentialInOut.run(t, 0.f, 1.f);
    case Ease::CircIn: return E::circularIn.run(t, 0.f, 1.f);
    case Ease::CircOut: return E::circularOut.run(t, 0.f, 1.f);
    case Ease::CircInOut: return E::circularInOut.run(t, 0.f, 1.f);
    case Ease::ElasticIn: return E::elasticIn.run(t, 0.f, 1.f);
    case Ease::ElasticOut: return E::elasticOut.run(t, 0.f, 1.f);
    case Ease::ElasticInOut: return E::elasticInOut.run(t, 0.f, 1.f);
    case Ease::BounceIn: return E::bounceIn.run(t, 0.f, 1.f);
    case Ease::BounceOut: return E::bounceOut.run(t, 0.f, 1.f);
    case Ease::BounceInOut: return E::bounceInOut.run(t, 0.f, 1.f);
    case Ease::BackIn: return E::backIn.run(t, 0.f, 1.f);
    case Ease::BackOut: return E::backOut.run(t, 0.f, 1.f);
    case Ease::BackInOut: return E::backInOut.run(t, 0.f, 1.f);
  }
  // Reached only for a value outside the enumerators, which then behaves as linear.
  return t;
}

}  // namespace engine
