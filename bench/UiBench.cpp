// The game's whole interface per frame at 1280×720 offscreen (llvmpipe): the instrument cluster, the
// touch controls and the kit menu's help card (about 150 graphics, 40 of them text), against an empty
// frame (sky only) measured in the same run; and the same interface without a GPU device, where the
// UI system only lays out and routes pointers. Counters: ms per frame, graphics and vertices drawn,
// draw calls, and the ratio to the empty frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "core/KitTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "BenchWindow.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

double g_emptyMs = 0.0;


enum class Kind { Empty, Hud, HudWithoutDevice };

void Run(benchmark::State& state, Kind kind) {
  if (kind != Kind::HudWithoutDevice && !bench::SharedWindow("ui bench")) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  Application::SetMobilePlatform(true);
  Runtime runtime;
  Assets& assets = Assets::Install(runtime, Assets::DefaultRoot());
  RenderOptions options;
  options.msaaSamples = 1;
  RenderSystem& renderer = RenderSystem::Install(runtime, options);
  std::string error;
  if (kind != Kind::HudWithoutDevice && !renderer.CreateDevice(1280, 720, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Screen::SetSize(1280, 720);
  ui::UISystem& ui = ui::UISystem::Install(runtime);
  GameObject* cam = GameObject::Create("Camera");
  cam->setTag("MainCamera");
  cam->AddComponent<Camera>();
  if (kind != Kind::Empty) {
    std::vector<const char*> paths = {"ui/CarStateUI", "ui/MobileControls", "ui/KitMenu"};
    if (const char* only = std::getenv("BENCH_UI_ONLY")) paths = {only};
    for (const char* path : paths) {
      GameObject* t = assets.Template(path, error);
      if (!t) {
        state.SkipWithError(error.c_str());
        return;
      }
      Instantiate(*t);
    }
  }
  for (int i = 0; i < 3; ++i) runtime.Frame(1.f / 60.f);  // starts, glyphs baked, uploads
  if (kind != Kind::HudWithoutDevice) glFinish();
  double totalMs = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    runtime.Frame(1.f / 60.f);
    if (kind != Kind::HudWithoutDevice) glFinish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  double ms = totalMs / static_cast<double>(std::max<int64_t>(1, frames));
  if (kind == Kind::Empty) g_emptyMs = ms;
  state.counters["ms_per_frame"] = ms;
  state.counters["graphics"] = ui.stats().graphics;
  state.counters["vertices"] = ui.stats().vertices;
  state.counters["draw_calls"] = ui.stats().drawCalls;
  if (g_emptyMs > 0.0 && kind != Kind::HudWithoutDevice) state.counters["x_empty_frame"] = ms / g_emptyMs;
  Application::SetMobilePlatform(false);
}

void BM_EmptyFrame(benchmark::State& s) { Run(s, Kind::Empty); }
void BM_FullInterface(benchmark::State& s) { Run(s, Kind::Hud); }
void BM_FullInterfaceLayoutAndPointersOnly(benchmark::State& s) { Run(s, Kind::HudWithoutDevice); }

// Order matters: the empty frame is the baseline of the one that follows.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FullInterface)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_FullInterfaceLayoutAndPointersOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleLevel(LogLevel::Error);
  kit::RegisterKitTypes();
  std::string error;
  if (!ProjectSettings::Get().Load(Assets::DefaultRoot() + "/project.json", error)) std::fprintf(stderr, "ui bench: %s\n", error.c_str());
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nThe interface at 1280x720:\n");
  const double empty = r.Counter("BM_EmptyFrame", "ms_per_frame"), full = r.Counter("BM_FullInterface", "ms_per_frame");
  bench::RatioReporter::PrintValues("drawn frame / empty frame", full, empty, "ms");
  if (r.Has("BM_FullInterface"))
    bench::RatioReporter::PrintValues("draw calls / graphics", r.Counter("BM_FullInterface", "draw_calls"),
                                      r.Counter("BM_FullInterface", "graphics"), "");
  if (r.Has("BM_FullInterfaceLayoutAndPointersOnly"))
    bench::RatioReporter::PrintValue("layout and pointers, no device", r.Seconds("BM_FullInterfaceLayoutAndPointersOnly") * 1e6, "us", 50.0);
  benchmark::Shutdown();
  return 0;
}
