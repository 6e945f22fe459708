#pragma once
// Buffer helpers for the generator: seamless loops, mixing, envelopes and levels.
//
// Loops: a loop of N samples is made by treating every input as periodic with period N (noise buffers
// of N samples, events wrapped around the end, modulation with a whole number of cycles in N) and
// running the processing chain over several periods; the last period is the output. Once the
// filters' and reverb's start-up has died away the output is exactly periodic, so the loop has no
// seam at all (no cross-fade, no click).

#include <cmath>
#include <cstddef>
#include <vector>

#include "Rng.h"
#include "Sound.h"

namespace sfxgen {

using Buffer = std::vector<float>;

/// Runs `step(i)` (which returns the processed sample at index i of the period, keeping its state
/// between calls) for `passes` periods of `period` samples and returns the last period.
template <class Step>
Buffer Periodic(size_t period, int passes, Step&& step) {
  Buffer out(period);
  for (int p = 0; p < passes; ++p)
    for (size_t i = 0; i < period; ++i) {
      float y = step(i);
      if (p == passes - 1) out[i] = y;
    }
  return out;
}

/// Stereo version: step(i, left, right).
template <class Step>
Buffer PeriodicStereo(size_t period, int passes, Step&& step) {
  Buffer out(period * 2);
  for (int p = 0; p < passes; ++p)
    for (size_t i = 0; i < period; ++i) {
      float l, r;
      step(i, l, r);
      if (p == passes - 1) {
        out[2 * i] = l;
        out[2 * i + 1] = r;
      }
    }
  return out;
}

/// White noise, `n` samples.
Buffer Noise(Rng& rng, size_t n);
/// Smooth random control signal in about [-1, 1], periodic over `n` samples: a sum of sines with a
/// whole number of cycles in n, at 1 .. maxCycles cycles, with amplitudes falling as 1/k.
Buffer SmoothNoise(Rng& rng, size_t n, int maxCycles);

/// Adds src × gain into dst from `at`; with `wrap` the part past the end comes in at the start.
void AddAt(Buffer& dst, const Buffer& src, long at, float gain = 1.f, bool wrap = false);

float Peak(const Buffer& b);
double Rms(const Buffer& b);
/// Scales to the given peak (nothing for a silent buffer).
void NormalizePeak(Buffer& b, float peak);
/// Scales so that the RMS is `rms`, then limits the peak to `maxPeak` with a soft clip if needed.
void NormalizeRms(Buffer& b, double rms, float maxPeak);
void FadeIn(Buffer& b, double seconds, int channels = 1);
void FadeOut(Buffer& b, double seconds, int channels = 1);
/// Drops the tail below `threshold` (keeping a short fade) and makes the last samples reach zero.
void TrimTail(Buffer& b, float threshold, int channels = 1);
/// Removes a DC offset from a loop (its mean).
void RemoveMean(Buffer& b);

inline float SoftClip(float x) { return std::tanh(x); }
/// Exponential decay with time constant tau (seconds) at time t.
inline float Decay(double t, double tau) { return t < 0 ? 0.f : static_cast<float>(std::exp(-t / tau)); }
/// Attack-then-decay envelope: a raised-cosine rise over `attack`, then exponential decay.
float AttackDecay(double t, double attack, double tau);

/// Interleaves two mono buffers of equal length.
Buffer Interleave(const Buffer& left, const Buffer& right);
/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

}  // namespace sfxgen
