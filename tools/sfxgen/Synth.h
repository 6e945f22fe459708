#pragma once
// Sound sources shared by the recipes: oscillators whose phase closes over a loop, damped modes
// (the ring of a struck panel, a pebble, a glass shard), noise grains and tuned instruments.

#include <vector>

#include "Rng.h"
#include "Signal.h"

namespace sfxgen {

/// Phase in cycles of an oscillator following `hz` (one value per sample), nudged so that a whole
/// number of cycles fits the buffer: sin(2π·phase) then loops without a seam.
std::vector<double> LoopPhase(const Buffer& hz);

/// A damped sine (one mode of a struck object) added into `dst` at sample `at`.
void AddMode(Buffer& dst, long at, double hz, double tau, float amp, bool wrap = false, double phase = 0.0);
/// A burst of noise with a fast attack and exponential decay, coloured by a band pass at `hz`.
void AddNoiseGrain(Buffer& dst, Rng& rng, long at, double hz, double q, double tau, float amp, bool wrap = false);

struct Mode {
  double hz, tau, amp;
};
/// A struck object: its modes (frequency, decay, level) rung together, with an optional noise click.
Buffer Strike(Rng& rng, const std::vector<Mode>& modes, double seconds, float click = 0.f, double clickHz = 3000.0);

/// Plucked string (Karplus-Strong) at `hz` for `seconds`; `brightness` in (0, 1].
Buffer Pluck(Rng& rng, double hz, double seconds, double brightness = 0.5, double decay = 0.996);
/// Two-operator FM bell or mallet: carrier hz, modulator at ratio × hz, index decaying with the note.
Buffer FmTone(double hz, double seconds, double ratio, double index, double attack, double tau);
/// Band-limited sawtooth (polyBLEP) with a one-pole low pass, attack and release.
Buffer SoftSaw(double hz, double seconds, double cutoffHz, double attack, double release, double detuneCents = 0);

/// Mixes a mono buffer into interleaved stereo at `at` frames with constant-power pan in [-1, 1].
void AddPanned(Buffer& stereo, const Buffer& mono, long at, float gain, float pan, bool wrap = false);

}  // namespace sfxgen
