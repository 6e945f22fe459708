// Cost of the audio system per frame on the loopback device (the headless and capture path): a 60 Hz
// frame that places N playing 3D voices and mixes 1/60 s of audio, against the same runtime frame
// without audio, measured in this run. Printed as the ratio to that baseline and as the speed of the
// mix relative to real time.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace {

std::shared_ptr<engine::AudioClip> Tone() {
  auto clip = engine::AudioClip::Create("tone", 44100, 1, 44100);
  for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = 0.3f * std::sin(2 * M_PI * 220.0 * i / 44100.0);
  return clip;
}

void Frame(benchmark::State& state, bool audio) {
  engine::Runtime runtime;
  if (audio) {
    engine::AudioSystem::Settings s;
    s.device = engine::AudioSystem::Device::Loopback;
    engine::AudioSystem::Install(runtime, s);
  }
  engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
  auto clip = Tone();
  std::vector<engine::GameObject*> cars;
  for (int i = 0; i < state.range(0); ++i) {
    auto* go = engine::GameObject::Create("Car");
    auto* s = go->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->loop = true;
    s->spatialBlend = 1.f;
    s->pitch = 0.5f + 0.02f * static_cast<float>(i);
    s->setClip(clip);
    s->Play();
    cars.push_back(go);
  }
  float t = 0;
  for (auto _ : state) {
    t += 1.f / 60.f;
    for (size_t i = 0; i < cars.size(); ++i)  // everything moves, so every voice is re-placed
      cars[i]->transform().setPosition({10.f * std::sin(t + i), 0.f, 10.f * std::cos(t + i)});
    runtime.Frame(1.f / 60.f);
  }
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}

void BM_FrameWithoutAudio(benchmark::State& state) { Frame(state, false); }
void BM_FrameWithAudio(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_FrameWithoutAudio)->Arg(0)->Arg(32);
BENCHMARK(BM_FrameWithAudio)->Arg(0)->Arg(8)->Arg(32)->Arg(64);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nA frame with an audio system / the same frame without one (32 sources):\n");
  for (const char* n : {"BM_FrameWithAudio/0", "BM_FrameWithAudio/8", "BM_FrameWithAudio/32", "BM_FrameWithAudio/64"})
    r.PrintRatio(n, n, "BM_FrameWithoutAudio/32");
  return 0;
}
