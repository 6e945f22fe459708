/*
 * Evaluates a smooth curve through (x, y) keys, as a cubic Hermite spline with slopes chosen so
 * that it does not overshoot between keys. Keys may be added in any order; the first evaluation
 * afterwards sorts them and caches the slopes. That cache is filled even through a const Profile,
 * so a first evaluation writes shared state.
 */
#include "carmesh/Profile.h"

#include <algorithm>
#include <cmath>

namespace carmesh {

Profile& Profile::Key(double x, double y) {
  keys_.push_back({x, y});
  ready_ = false;
  return *this;
}

void Profile::Prepare() const {
  if (ready_) return;
  auto keys = keys_;
  std::stable_sort(keys.begin(), keys.end(), [](const KeyXY& a, const KeyXY& b) { return a.x < b.x; });
  xs_.clear();
  ys_.clear();
  for (const KeyXY& k : keys) {
    // Keys closer than 0.001 would give huge slopes, so they merge. The stable sort lets the later
    // of two keys at the same x win.
    if (!xs_.empty() && k.x - xs_.back() < 1e-3) {
      ys_.back() = k.y;
      continue;
    }
    xs_.push_back(k.x);
    ys_.push_back(k.y);
  }
  const size_t n = xs_.size();
  ms_.assign(n, 0.0);
  if (n >= 2) {
    std::vector<double> d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) d[i] = (ys_[i + 1] - ys_[i]) / (xs_[i + 1] - xs_[i]);
    ms_[0] = d[0];
    ms_[n - 1] = d[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
      // The neighbouring segments turn or one is flat: slope 0 puts the peak or dip on the key
      // itself.
      if (d[i - 1] * d[i] <= 0) {
        ms_[i] = 0;
      } else {
        // Weighted harmonic mean (Fritsch–Butland): monotone and smooth.
        double h0 = xs_[i] - xs_[i - 1], h1 = xs_[i + 1] - xs_[i];
        double w0 = 2 * h1 + h0, w1 = h1 + 2 * h0;
        // With equal spacing and slopes 1 and 3, this is 6 / (3 / 1 + 3 / 3) = 1.5, leaning to the
        // gentler side.
        ms_[i] = (w0 + w1) / (w0 / d[i - 1] + w1 / d[i]);
      }
    }
    // End slopes: keep the end segment monotone.
    if (n >= 3) {
      for (size_t e : {size_t(0), n - 1}) {
        size_t seg = e == 0 ? 0 : n - 2;
        if (ms_[e] * d[seg] <= 0) ms_[e] = 0;
        else if (std::abs(ms_[e]) > 3 * std::abs(d[seg])) ms_[e] = 3 * d[seg];
      }
    }
  }
  ready_ = true;
}

double Profile::operator()(double x) const {
  Prepare();
  if (xs_.empty()) return 0;
  if (x <= xs_.front()) return ys_.front();
  if (x >= xs_.back()) return ys_.back();
  // The early returns above guarantee a key on both sides of x, so i + 1 is valid.
  size_t i = static_cast<size_t>(std::upper_bound(xs_.begin(), xs_.end(), x) - xs_.begin()) - 1;
  double h = xs_[i + 1] - xs_[i], t = (x - xs_[i]) / h;
  double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * ys_[i] + (t3 - 2 * t2 + t) * h * ms_[i] + (-2 * t3 + 3 * t2) * ys_[i + 1] +
         (t3 - t2) * h * ms_[i + 1];
}

double Profile::Slope(double x) const {
  const double e = 1e-4;
  return ((*this)(x + e) - (*this)(x - e)) / (2 * e);
}

}  // namespace carmesh
