/*
 * Renders oscillators, damped modes, noise grains and plucked, FM and sawtooth notes sample by
 * sample. The Add functions mix into a buffer the caller has already sized, building a mono grain
 * first and leaving placement and wrapping to AddAt, while the others return a new buffer. Strike
 * is built from the first two Add functions. Random sources draw from the caller's Rng, so grain
 * lengths and call order affect all later draws.
 */
#include "Synth.h"

#include <cmath>

#include "Biquad.h"

namespace sfxgen {

std::vector<double> LoopPhase(const Buffer& hz) {
  std::vector<double> phase(hz.size());
  double acc = 0;
  for (size_t i = 0; i < hz.size(); ++i) {
    // The phase is stored before the step is added, so the first sample sits at 0 and the step
    // after the last one lands on the whole cycle count, which is the first sample again.
    phase[i] = acc;
    acc += hz[i] / kRate;
  }
  // A total of 3200.4 cycles becomes 3200, a tiny pitch change spread evenly over the buffer. The
  // minimum of 1 keeps a very slow oscillator from being scaled to no movement at all.
  const double target = std::max(1.0, std::round(acc));
  const double scale = target / acc;
  for (auto& p : phase) p *= scale;
  return phase;
}

void AddMode(Buffer& dst, long at, double hz, double tau, float amp, bool wrap, double phase) {
  // After 7 time constants the mode is down to about 0.001 of its level. The 6 s cap bounds long
  // rings: tau = 1 s stops at 264600 samples instead of 308700.
  const long n = static_cast<long>(std::min(tau * 7.0 * kRate, 6.0 * kRate));
  const double w = 2 * M_PI * hz / kRate, d = std::exp(-1.0 / (tau * kRate));
  // Recursive damped oscillator: cheap and exact.
  double c = std::cos(phase), s = std::sin(phase), cw = std::cos(w), sw = std::sin(w), g = amp;
  Buffer grain(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    grain[static_cast<size_t>(i)] = static_cast<float>(g * s);
    const double c2 = c * cw - s * sw;
    s = s * cw + c * sw;
    c = c2;
    g *= d;
  }
  // A few samples of fade-in keep the onset from clicking when the phase is not zero.
  for (long i = 0; i < std::min(n, 8L); ++i) grain[static_cast<size_t>(i)] *= static_cast<float>(i) / 8.f;
  AddAt(dst, grain, at, 1.f, wrap);
}

void AddNoiseGrain(Buffer& dst, Rng& rng, long at, double hz, double q, double tau, float amp, bool wrap) {
  const long n = static_cast<long>(tau * 6.0 * kRate) + 16;
  Biquad bp(Biquad::Type::BandPass, hz, q);
  Buffer grain(static_cast<size_t>(n));
  // Very short grains get a proportionally shorter attack, so the rise does not swallow the decay:
  // tau = 0.002 gives 0.6 ms.
  const double attack = std::min(0.0015, tau * 0.3);
  for (long i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    grain[static_cast<size_t>(i)] = amp * bp(rng.Noise()) * AttackDecay(t, attack, tau);
  }
  AddAt(dst, grain, at, 1.f, wrap);
}

Buffer Strike(Rng& rng, const std::vector<Mode>& modes, double seconds, float click, double clickHz) {
  Buffer b(static_cast<size_t>(seconds * kRate), 0.f);
  // Random phases keep the modes from all starting in step. The click draws its noise afterwards,
  // so turning it on leaves these phases unchanged.
  for (const auto& m : modes) AddMode(b, 0, m.hz, m.tau, static_cast<float>(m.amp), false, rng.Uniform(0, 2 * M_PI));
  if (click > 0.f) AddNoiseGrain(b, rng, 0, clickHz, 0.7, 0.002, click);
  return b;
}

Buffer Pluck(Rng& rng, double hz, double seconds, double brightness, double decay) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  // Loop delay = line length + 0.5 (the two-point average) + the all-pass's fractional delay.
  const double period = kRate / hz;
  size_t len = static_cast<size_t>(std::floor(period - 0.5));
  double frac = period - 0.5 - static_cast<double>(len);
  // Moves one sample of delay from the line to the all-pass when its share would be tiny. At frac
  // = 0.05 the coefficient would be about 0.9, with a pole close to the unit circle that rings;
  // frac = 1.05 gives about -0.02 for the same total delay.
  if (frac < 0.1 && len > 2) {
    --len;
    frac += 1.0;
  }
  // Gives the all-pass a low-frequency delay of frac samples. At 440 Hz the period is 100.23, so
  // len = 99, frac = 0.73 and c = 0.16.
  const double c = (1 - frac) / (1 + frac);
  std::vector<double> line(len);
  OnePole shape(500 + 9000 * brightness);
  for (auto& v : line) v = shape(rng.Noise());
  Buffer out(n);
  size_t idx = 0;
  double prev = 0, apX = 0, apY = 0;
  for (size_t i = 0; i < n; ++i) {
    const double cur = line[idx];
    out[i] = static_cast<float>(cur);
    // Averaging neighbours damps high partials faster than low ones on each trip round the line,
    // and `decay` below 1 makes the whole note die away.
    const double avg = decay * 0.5 * (cur + prev);
    prev = cur;
    const double y = c * avg + apX - c * apY;
    apX = avg;
    apY = y;
    line[idx] = y;
    if (++idx == len) idx = 0;
  }
  return out;
}

Buffer FmTone(double hz, double seconds, double ratio, double index, double attack, double tau) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  Buffer out(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = AttackDecay(t, attack, tau);
    // The index falls twice as fast as the level, so the tone starts bright and ends close to a
    // plain sine.
    const double idx = index * std::exp(-t / (tau * 0.5));
    out[i] = static_cast<float>(env * std::sin(2 * M_PI * hz * t + idx * std::sin(2 * M_PI * hz * ratio * t)));
  }
  return out;
}

namespace {
// Correction for the saw's jump, nonzero only within one step dt on either side of the phase wrap.
// Subtracted from 2p - 1, it brings both sides to 0 at the wrap (1 - 1 before, -1 + 1 after)
// instead of leaping from 1 to -1.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

Buffer SoftSaw(double hz, double seconds, double cutoffHz, double attack, double release, double detuneCents) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  const double f = hz * std::pow(2.0, detuneCents / 1200.0), dt = f / kRate;
  Buffer out(n);
  OnePole lp1(cutoffHz), lp2(cutoffHz);
  double p = 0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double s = 2.0 * p - 1.0 - PolyBlep(p, dt);
    p += dt;
    if (p >= 1.0) p -= 1.0;
    // Attack and release multiply, so they may overlap in a short note without a jump. Zero
    // lengths skip their divisions.
    double env = t < attack ? t / attack : 1.0;
    const double rel = seconds - t;
    if (rel < release) env *= rel / release;
    out[i] = static_cast<float>(env) * lp2(lp1(static_cast<float>(s)));
  }
  return out;
}

void AddPanned(Buffer& stereo, const Buffer& mono, long at, float gain, float pan, bool wrap) {
  // Maps pan -1..1 to an angle of 0..π/2, so the squared gains always sum to gain²: the centre
  // gives each side about 0.707.
  const float a = static_cast<float>((pan + 1.0) * M_PI / 4.0);
  const float gl = gain * std::cos(a), gr = gain * std::sin(a);
  const long frames = static_cast<long>(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) {
    long j = at + static_cast<long>(i);
    if (wrap) {
      j %= frames;
      if (j < 0) j += frames;
    } else if (j < 0 || j >= frames) {
      continue;
    }
    stereo[2 * static_cast<size_t>(j)] += gl * mono[i];
    stereo[2 * static_cast<size_t>(j) + 1] += gr * mono[i];
  }
}

}  // namespace sfxgen
