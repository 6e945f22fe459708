// Cost of input sampling per frame, as a ratio to an empty frame of the runtime measured in the same
// run: the input system with the shipped bindings, with and without a burst of events, and the reads a
// player's input component makes each frame.
#include <benchmark/benchmark.h>

#include "BenchReport.h"

#include <SDL.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/scene/Runtime.h"

namespace {

std::unique_ptr<engine::Runtime> MakeRuntime(bool withInput) {
  auto rt = std::make_unique<engine::Runtime>();
  if (withInput) {
    std::string error;
    if (!engine::InputSystem::Install(*rt, std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  return rt;
}

void BM_Baseline_EmptyFrame(benchmark::State& state) {
  auto rt = MakeRuntime(false);
  for (auto _ : state) rt->Frame(1.f / 60.f);
}
BENCHMARK(BM_Baseline_EmptyFrame);

void BM_FrameWithInput(benchmark::State& state) {
  auto rt = MakeRuntime(true);
  for (auto _ : state) rt->Frame(1.f / 60.f);
}
BENCHMARK(BM_FrameWithInput);

/// 16 events a frame (8 mouse moves, 4 key presses and releases, 2 finger moves), fed before the frame.
void BM_FrameWithInputAndEvents(benchmark::State& state) {
  auto rt = MakeRuntime(true);
  SDL_Event events[16]{};
  for (int i = 0; i < 8; ++i) {
    events[i].type = SDL_MOUSEMOTION;
    events[i].motion.x = 100 + i;
    events[i].motion.y = 200;
  }
  const SDL_Scancode keys[] = {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_SPACE, SDL_SCANCODE_E};
  for (int i = 0; i < 4; ++i) {
    events[8 + i].type = (i % 2) ? SDL_KEYUP : SDL_KEYDOWN;
    events[8 + i].key.keysym.scancode = keys[i];
  }
  events[12].type = SDL_FINGERDOWN;
  events[13].type = SDL_FINGERMOTION;
  events[14].type = SDL_FINGERMOTION;
  events[15].type = SDL_FINGERUP;
  for (int i = 12; i < 16; ++i) events[i].tfinger.x = 0.1f * static_cast<float>(i - 11);
  for (auto _ : state) {
    for (const SDL_Event& e : events) engine::SdlInput::FeedEvent(e);
    rt->Frame(1.f / 60.f);
  }
}
BENCHMARK(BM_FrameWithInputAndEvents);

/// The fourteen named reads a player's input component makes each frame.
void BM_PlayerReadsPerFrame(benchmark::State& state) {
  auto rt = MakeRuntime(true);
  rt->Frame(1.f / 60.f);
  using engine::Input;
  for (auto _ : state) {
    float sum = Input::GetAxis("Vertical") + Input::GetAxis("Horizontal") + Input::GetAxis("Pitch");
    int n = Input::GetButton("HandBrake") + Input::GetButton("Boost") + Input::GetButtonDown("NextGear") +
            Input::GetButtonDown("PrevGear") + Input::GetButtonDown("ConnectTrailer") +
            Input::GetButtonDown("ResetCar") + Input::GetButtonDown("ChangeView") +
            Input::GetButtonDown("SwitchLights") + Input::GetButtonDown("LeftTurn") +
            Input::GetButtonDown("RightTurn") + Input::GetButtonDown("AlarmTurn");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_PlayerReadsPerFrame);


}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nratio to BM_Baseline_EmptyFrame:\n");
  for (const char* n : {"BM_FrameWithInput", "BM_FrameWithInputAndEvents", "BM_PlayerReadsPerFrame"}) r.PrintRatio(n, n, "BM_Baseline_EmptyFrame");
  benchmark::Shutdown();
  return 0;
}
