#pragma once
// Second-order IIR filters after the well-known audio EQ cookbook formulas (transposed direct form
// II, double precision so that low cut-offs at 44.1 kHz stay stable), and a one-pole smoother.

#include <cmath>

namespace sfxgen {

class Biquad {
 public:
  enum class Type { LowPass, HighPass, BandPass, Peak, LowShelf, HighShelf };

  Biquad() = default;
  Biquad(Type type, double hz, double q, double gainDb = 0.0, double rate = 44100.0) { Set(type, hz, q, gainDb, rate); }

  /// `q` is the quality (0.7071 for a Butterworth low or high pass); `gainDb` is used by Peak and the
  /// shelves. The band pass has 0 dB at its centre.
  void Set(Type type, double hz, double q, double gainDb = 0.0, double rate = 44100.0) {
    hz = std::fmin(std::fmax(hz, 1.0), rate * 0.49);
    const double w = 2.0 * M_PI * hz / rate;
    const double cw = std::cos(w), sw = std::sin(w);
    const double alpha = sw / (2.0 * q);
    const double A = std::pow(10.0, gainDb / 40.0);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
      case Type::LowPass:
        b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
      case Type::HighPass:
        b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
      case Type::BandPass:
        b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * cw; a2 = 1 - alpha;
        break;
      case Type::Peak:
        b0 = 1 + alpha * A; b1 = -2 * cw; b2 = 1 - alpha * A; a0 = 1 + alpha / A; a1 = -2 * cw; a2 = 1 - alpha / A;
        break;
      case Type::LowShelf: {
        const double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) - (A - 1) * cw + s); b1 = 2 * A * ((A - 1) - (A + 1) * cw); b2 = A * ((A + 1) - (A - 1) * cw - s);
        a0 = (A + 1) + (A - 1) * cw + s; a1 = -2 * ((A - 1) + (A + 1) * cw); a2 = (A + 1) + (A - 1) * cw - s;
        break;
      }
      case Type::HighShelf: {
        const double s = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) + (A - 1) * cw + s); b1 = -2 * A * ((A - 1) + (A + 1) * cw); b2 = A * ((A + 1) + (A - 1) * cw - s);
        a0 = (A + 1) - (A - 1) * cw + s; a1 = 2 * ((A - 1) - (A + 1) * cw); a2 = (A + 1) - (A - 1) * cw - s;
        break;
      }
    }
    b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0; a1_ = a1 / a0; a2_ = a2 / a0;
  }

  float operator()(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }
  void Reset() { z1_ = z2_ = 0.0; }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

/// y += a (x − y): a gentle low pass, or a smoother for control signals.
class OnePole {
 public:
  OnePole() = default;
  OnePole(double hz, double rate = 44100.0) { SetCutoff(hz, rate); }
  void SetCutoff(double hz, double rate = 44100.0) { a_ = 1.0 - std::exp(-2.0 * M_PI * hz / rate); }
  float operator()(float x) {
    y_ += a_ * (x - y_);
    return static_cast<float>(y_);
  }

 private:
  double a_ = 1.0, y_ = 0.0;
};

}  // namespace sfxgen
