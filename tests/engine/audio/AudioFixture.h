#pragma once
// A runtime with an audio system on the loopback device, mixing only when a test asks
// (RenderSamples), plus helpers to make test tones and measure what comes out.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace audio_test {

constexpr int kRate = 44100;

/// A mono sine of `hz` at amplitude `amp`; a whole number of cycles when `seconds` allows, so that it
/// loops without a click.
inline std::shared_ptr<engine::AudioClip> Sine(float hz, float seconds, float amp = 0.5f, int rate = kRate) {
  auto clip = engine::AudioClip::Create("sine", static_cast<size_t>(std::lround(seconds * rate)), 1, rate);
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = amp * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
  return clip;
}

/// RMS of one channel (0 left, 1 right) of interleaved stereo, from frame `from` on.
inline double Rms(const std::vector<float>& st, int channel, size_t from = 0) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from * 2 + static_cast<size_t>(channel); i < st.size(); i += 2, ++n) sum += double(st[i]) * st[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

inline double Peak(const std::vector<float>& st, size_t from = 0) {
  double p = 0;
  for (size_t i = from * 2; i < st.size(); ++i) p = std::max(p, double(std::fabs(st[i])));
  return p;
}

/// Frequency of a steady tone in one channel, from its rising zero crossings (interpolated).
inline double Frequency(const std::vector<float>& st, int channel, int rate = kRate) {
  double first = -1, last = -1;
  int crossings = 0;
  const size_t frames = st.size() / 2;
  for (size_t i = 1; i < frames; ++i) {
    float a = st[(i - 1) * 2 + channel], b = st[i * 2 + channel];
    if (a < 0.f && b >= 0.f) {
      double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

class AudioTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::AudioSystem::Settings s;
    s.device = engine::AudioSystem::Device::Loopback;
    s.renderWithFrames = RenderWithFrames();
    audio = &engine::AudioSystem::Install(*runtime, s);
    ASSERT_EQ(audio->device(), engine::AudioSystem::Device::Loopback);
    listener = engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
  }
  virtual bool RenderWithFrames() const { return false; }

  /// A source on a new object at `position`, not yet playing.
  engine::AudioSource* MakeSource(const engine::Vector3& position, std::shared_ptr<engine::AudioClip> clip,
                                  float blend = 1.f, bool loop = true) {
    auto* go = engine::GameObject::Create("Source");
    go->transform().setPosition(position);
    auto* s = go->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->setClip(std::move(clip));
    s->spatialBlend = blend;
    s->loop = loop;
    return s;
  }

  /// Renders `seconds` of the mix.
  std::vector<float> Render(double seconds) { return audio->RenderSamples(static_cast<int>(std::lround(seconds * kRate))); }

  engine::AudioSystem* audio = nullptr;
  engine::AudioListener* listener = nullptr;
};

}  // namespace audio_test
