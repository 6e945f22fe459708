#pragma once
// Easing curves for tweens, evaluated by tweeny: the usual families (quad, cubic, quart, quint, sine,
// expo, circ, elastic, bounce, back) in In, Out and InOut forms, plus linear. Evaluate(e, t) maps the
// time fraction t (0..1) to the fraction of the way from start to end; back and elastic curves go past
// 0 and 1 (backOut(0.5) = 1.0877, overshoot constant 1.70158). Every curve gives 0 at t = 0 and 1 at
// t = 1.
//
// Names in data: tweeny's ("backInOut", "quadOut", "linear"...), or the "easeInOutBack" form that menu
// animation data often uses; both read the same curve.

#include <utility>

namespace engine {

enum class Ease {
  Linear,
  QuadIn, QuadOut, QuadInOut,
  CubicIn, CubicOut, CubicInOut,
  QuartIn, QuartOut, QuartInOut,
  QuintIn, QuintOut, QuintInOut,
  SineIn, SineOut, SineInOut,
  ExpoIn, ExpoOut, ExpoInOut,
  CircIn, CircOut, CircInOut,
  ElasticIn, ElasticOut, ElasticInOut,
  BounceIn, BounceOut, BounceInOut,
  BackIn, BackOut, BackInOut,
};

/// Fraction of the way at time fraction t (clamped to 0..1).
float Evaluate(Ease ease, float t);

template <class E>
struct EnumNames;

template <>
struct EnumNames<Ease> {
  // The first name of a value is the one written back.
  static constexpr std::pair<Ease, const char*> values[] = {
      {Ease::Linear, "linear"},
      {Ease::QuadIn, "quadIn"}, {Ease::QuadOut, "quadOut"}, {Ease::QuadInOut, "quadInOut"},
      {Ease::CubicIn, "cubicIn"}, {Ease::CubicOut, "cubicOut"}, {Ease::CubicInOut, "cubicInOut"},
      {Ease::QuartIn, "quartIn"}, {Ease::QuartOut, "quartOut"}, {Ease::QuartInOut, "quartInOut"},
      {Ease::QuintIn, "quintIn"}, {Ease::QuintOut, "quintOut"}, {Ease::QuintInOut, "quintInOut"},
      {Ease::SineIn, "sineIn"}, {Ease::SineOut, "sineOut"}, {Ease::SineInOut, "sineInOut"},
      {Ease::ExpoIn, "expoIn"}, {Ease::ExpoOut, "expoOut"}, {Ease::ExpoInOut, "expoInOut"},
      {Ease::CircIn, "circIn"}, {Ease::CircOut, "circOut"}, {Ease::CircInOut, "circInOut"},
      {Ease::ElasticIn, "elasticIn"}, {Ease::ElasticOut, "elasticOut"}, {Ease::ElasticInOut, "elasticInOut"},
      {Ease::BounceIn, "bounceIn"}, {Ease::BounceOut, "bounceOut"}, {Ease::BounceInOut, "bounceInOut"},
      {Ease::BackIn, "backIn"}, {Ease::BackOut, "backOut"}, {Ease::BackInOut, "backInOut"},
      {Ease::QuadIn, "easeInQuad"}, {Ease::QuadOut, "easeOutQuad"}, {Ease::QuadInOut, "easeInOutQuad"},
      {Ease::CubicIn, "easeInCubic"}, {Ease::CubicOut, "easeOutCubic"}, {Ease::CubicInOut, "easeInOutCubic"},
      {Ease::QuartIn, "easeInQuart"}, {Ease::QuartOut, "easeOutQuart"}, {Ease::QuartInOut, "easeInOutQuart"},
      {Ease::QuintIn, "easeInQuint"}, {Ease::QuintOut, "easeOutQuint"}, {Ease::QuintInOut, "easeInOutQuint"},
      {Ease::SineIn, "easeInSine"}, {Ease::SineOut, "easeOutSine"}, {Ease::SineInOut, "easeInOutSine"},
      {Ease::ExpoIn, "easeInExpo"}, {Ease::ExpoOut, "easeOutExpo"}, {Ease::ExpoInOut, "easeInOutExpo"},
      {Ease::CircIn, "easeInCirc"}, {Ease::CircOut, "easeOutCirc"}, {Ease::CircInOut, "easeInOutCirc"},
      {Ease::ElasticIn, "easeInElastic"}, {Ease::ElasticOut, "easeOutElastic"}, {Ease::ElasticInOut, "easeInOutElastic"},
      {Ease::BounceIn, "easeInBounce"}, {Ease::BounceOut, "easeOutBounce"}, {Ease::BounceInOut, "easeInOutBounce"},
      {Ease::BackIn, "easeInBack"}, {Ease::BackOut, "easeOutBack"}, {Ease::BackInOut, "easeInOutBack"},
  };
};

}  // namespace engine
