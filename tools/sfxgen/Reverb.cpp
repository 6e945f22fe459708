/*
 * Process feeds each scaled input sample to both channels' delay lines, which the constructor
 * sizes and zeroes. The lines hold the echoes between calls, so samples must arrive in order.
 */
#include "Reverb.h"

#include <cmath>

namespace sfxgen {

namespace {
// Delay lengths in samples at 44.1 kHz (mutually prime-ish so the echoes do not pile up).
constexpr int kCombs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllPasses[4] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kInputGain = 0.015f;
}  // namespace

Reverb::Reverb(double roomSize, double damping, double rate) {
  const double scale = rate / 44100.0;
  // Below 0.98 while roomSize is under 1, so the echoes die away.
  feedback_ = static_cast<float>(0.7 + 0.28 * roomSize);
  damp_ = static_cast<float>(0.4 * damping);
  for (int ch = 0; ch < 2; ++ch) {
    for (int i = 0; i < 8; ++i)
      combs_[ch][i].buffer.assign(static_cast<size_t>(std::lround((kCombs[i] + ch * kStereoSpread) * scale)), 0.f);
    for (int i = 0; i < 4; ++i)
      allPasses_[ch][i].buffer.assign(static_cast<size_t>(std::lround((kAllPasses[i] + ch * kStereoSpread) * scale)), 0.f);
  }
}

float Reverb::Comb::Run(float in, float feedback, float damp) {
  float out = buffer[index];
  // A low-pass inside the loop: treble fades faster with every pass.
  store = out * (1.f - damp) + store * damp;
  buffer[index] = in + store * feedback;
  if (++index == buffer.size()) index = 0;
  return out;
}

float Reverb::AllPass::Run(float in) {
  // Read before the slot is overwritten, so the delay is the whole buffer length.
  float delayed = buffer[index];
  float out = delayed - in;
  buffer[index] = in + delayed * 0.5f;
  if (++index == buffer.size()) index = 0;
  return out;
}

void Reverb::Process(float in, float& left, float& right) {
  float x = in * kInputGain;
  float out[2];
  for (int ch = 0; ch < 2; ++ch) {
    float acc = 0.f;
    for (auto& c : combs_[ch]) acc += c.Run(x, feedback_, damp_);
    for (auto& a : allPasses_[ch]) acc = a.Run(acc);
    out[ch] = acc;
  }
  left = out[0];
  right = out[1];
}

}  // namespace sfxgen
