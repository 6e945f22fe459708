/*
 * Creates and shapes sample buffers: noise and slow control curves come out of here, get mixed
 * into longer buffers, then are levelled, faded and trimmed. Almost everything works in place on
 * the caller's buffer, and the only state carried between calls is the caller's Rng, so the order
 * of noise calls decides what each one yields. Fades and trimming count in frames, so `channels`
 * must match the buffer's interleaving.
 */
#include "Signal.h"

#include <algorithm>

namespace sfxgen {

Buffer Noise(Rng& rng, size_t n) {
  Buffer b(n);
  for (auto& s : b) s = rng.Noise();
  return b;
}

Buffer SmoothNoise(Rng& rng, size_t n, int maxCycles) {
  std::vector<double> acc(n, 0.0);
  double norm = 0;
  for (int k = 1; k <= maxCycles; ++k) {
    // One phase is drawn per k, so changing maxCycles also shifts every later draw from the same
    // rng.
    const double amp = 1.0 / k, phase = rng.Uniform(0, 2 * M_PI);
    norm += amp * amp;
    // A rotating phasor instead of sin() per sample; re-anchored every 4096 samples so that rounding
    // cannot build up over a long loop.
    const double w = 2 * M_PI * k / static_cast<double>(n);
    const double cw = std::cos(w), sw = std::sin(w);
    double c = 0, s = 0;
    for (size_t i = 0; i < n; ++i) {
      if (i % 4096 == 0) {
        c = std::cos(w * static_cast<double>(i) + phase);
        s = std::sin(w * static_cast<double>(i) + phase);
      }
      acc[i] += amp * s;
      const double c2 = c * cw - s * sw;
      s = s * cw + c * sw;
      c = c2;
    }
  }
  // The sum has an RMS of sqrt(norm / 2), so this gain brings it to 1/3; a three-sigma swing then
  // lands at 1, and rare peaks may pass it.
  const double g = 1.0 / std::sqrt(2.0 * norm) / 1.5;
  Buffer b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<float>(acc[i] * g);
  return b;
}

void AddAt(Buffer& dst, const Buffer& src, long at, float gain, bool wrap) {
  const long n = static_cast<long>(dst.size());
  if (n == 0) return;
  for (size_t i = 0; i < src.size(); ++i) {
    long j = at + static_cast<long>(i);
    if (wrap) {
      // The remainder keeps the sign of j: with n = 10, j = -3 stays -3 and needs the added n to
      // become 7. A source longer than dst wraps repeatedly and piles up.
      j %= n;
      if (j < 0) j += n;
    } else if (j < 0 || j >= n) {
      continue;
    }
    dst[static_cast<size_t>(j)] += gain * src[i];
  }
}

float Peak(const Buffer& b) {
  float p = 0;
  for (float s : b) p = std::max(p, std::fabs(s));
  return p;
}

double Rms(const Buffer& b) {
  double sum = 0;
  for (float s : b) sum += double(s) * s;
  return b.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(b.size()));
}

void NormalizePeak(Buffer& b, float peak) {
  float p = Peak(b);
  if (p <= 0.f) return;
  const float g = peak / p;
  for (auto& s : b) s *= g;
}

void NormalizeRms(Buffer& b, double rms, float maxPeak) {
  double r = Rms(b);
  if (r <= 0.0) return;
  const float g = static_cast<float>(rms / r);
  for (auto& s : b) s *= g;
  // Limiting comes after the scaling and lowers the level, so the final RMS can end below `rms`.
  if (Peak(b) > maxPeak) {
    // Soft-limit the few peaks above maxPeak: tanh knee, same level below it.
    for (auto& s : b) s = maxPeak * std::tanh(s / maxPeak);
  }
}

void FadeIn(Buffer& b, double seconds, int channels) {
  const size_t n = std::min(b.size() / channels, static_cast<size_t>(seconds * 44100));
  for (size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / n));
    for (int c = 0; c < channels; ++c) b[i * channels + c] *= g;
  }
}

void FadeOut(Buffer& b, double seconds, int channels) {
  const size_t frames = b.size() / channels;
  const size_t n = std::min(frames, static_cast<size_t>(seconds * 44100));
  for (size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(0.5 - 0.5 * std::cos(M_PI * static_cast<double>(i) / n));
    // Counts back from the end: i = 0 is the last frame and gets gain 0.
    const size_t f = frames - 1 - i;
    for (int c = 0; c < channels; ++c) b[f * channels + c] *= g;
  }
}

void TrimTail(Buffer& b, float threshold, int channels) {
  size_t frames = b.size() / channels;
  size_t last = 0;
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      if (std::fabs(b[f * channels + c]) > threshold) last = f;
  // 2205 frames equal the 0.05 s fade below, so the fade normally covers only the added tail and
  // spares the last loud frame. In a silent buffer `last` stays 0 and at most 2206 frames remain.
  const size_t keep = std::min(frames, last + 1 + 2205);  // 50 ms beyond the last audible sample
  b.resize(keep * channels);
  FadeOut(b, 0.05, channels);
}

void RemoveMean(Buffer& b) {
  double m = 0;
  for (float s : b) m += s;
  if (b.empty()) return;
  m /= static_cast<double>(b.size());
  for (auto& s : b) s -= static_cast<float>(m);
}

float AttackDecay(double t, double attack, double tau) {
  if (t < 0) return 0.f;
  // Both branches give 1 at t = attack, so the curve has no step; a zero attack never reaches this
  // division.
  if (t < attack) return static_cast<float>(0.5 - 0.5 * std::cos(M_PI * t / attack));
  return static_cast<float>(std::exp(-(t - attack) / tau));
}

Buffer Interleave(const Buffer& left, const Buffer& right) {
  Buffer out(left.size() * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    out[2 * i] = left[i];
    // The left buffer sets the length: a shorter right is padded with silence, a longer one is
    // cut.
    out[2 * i + 1] = i < right.size() ? right[i] : 0.f;
  }
  return out;
}

}  // namespace sfxgen
