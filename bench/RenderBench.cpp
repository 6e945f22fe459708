// Frame time at 1280×720 offscreen (llvmpipe without a GPU): ten cars of the game's templates on a
// ground plane, with the sun's shadow map and without it, against an empty frame (sky only) measured
// in the same run, at quality "High"; and the Sandbox scene with its interface as the game draws it,
// at each quality level. Each frame is finished on the GPU side (glFinish) before the clock stops.
// Counters: ms per frame, vertices drawn and the ratio to the empty frame. BENCH_MSAA=1 (or another
// count) caps the anti-aliasing. The cars stand still (time scale 0): the frames cost drawing, culling
// and the scripts' frame calls, not physics.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "BenchReport.h"
#include "core/KitTypes.h"
#include "engine/EngineTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "BenchWindow.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

double g_emptyMs = 0.0;


/// The benchmark's frames, each finished on the GPU before the clock stops: ms per frame.
double TimedFrames(benchmark::State& state, Runtime& runtime) {
  double totalMs = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    runtime.Frame(1.f / 60.f);
    glFinish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  return totalMs / static_cast<double>(std::max<int64_t>(1, frames));
}

enum class SceneKind { Empty, Cars, CarsWithShadows };

void RunScene(benchmark::State& state, SceneKind kind) {
  QualitySettings::SetQualityLevel(2);  // High
  if (!bench::SharedWindow("render bench")) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  Runtime runtime;
  Assets::Install(runtime, Assets::DefaultRoot());
  RenderOptions options;
  if (const char* s = std::getenv("BENCH_MSAA")) options.msaaSamples = std::atoi(s);
  RenderSystem& renderer = RenderSystem::Install(runtime, options);
  std::string error;
  if (!renderer.CreateDevice(1280, 720, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  GameObject* settingsGo = GameObject::Create("Settings");
  auto* settings = settingsGo->AddComponent<RenderSettings>();
  settings->shadows = kind == SceneKind::CarsWithShadows;
  GameObject* cam = GameObject::Create("Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 9, -22});
  cam->transform().setEulerAngles({20, 0, 0});
  cam->AddComponent<Camera>();
  if (kind != SceneKind::Empty) {
    auto ground = GameObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->sharedMesh = Primitives::Plane({200, 200});
    ground->AddComponent<MeshRenderer>()->sharedMaterials = {std::make_shared<Material>(Color(0.6f, 0.6f, 0.55f))};
    const char* const cars[] = {"cars/hatchback", "cars/coupe", "cars/pickup", "cars/muscle"};
    for (int i = 0; i < 10; ++i) {
      GameObject* t = Assets::Get().Template(cars[i % 4], error);
      if (!t) {
        state.SkipWithError(error.c_str());
        return;
      }
      Instantiate(*t, {-10.f + 5.f * static_cast<float>(i % 5), 0.f, -2.f + 8.f * static_cast<float>(i / 5)}, Quat::identity);
    }
  }
  runtime.time().timeScale = 0.f;  // standing cars: no fixed steps
  runtime.Frame(1.f / 60.f);  // starts, uploads
  glFinish();
  const double ms = TimedFrames(state, runtime);
  if (kind == SceneKind::Empty) g_emptyMs = ms;
  state.counters["ms_per_frame"] = ms;
  state.counters["vertices"] = renderer.stats().vertices;
  if (g_emptyMs > 0.0) state.counters["x_empty_frame"] = ms / g_emptyMs;
}

void BM_EmptyFrame(benchmark::State& s) { RunScene(s, SceneKind::Empty); }
void BM_TenCarsNoShadows(benchmark::State& s) { RunScene(s, SceneKind::Cars); }
void BM_TenCarsWithShadows(benchmark::State& s) { RunScene(s, SceneKind::CarsWithShadows); }

/// The Sandbox as the game shows it (cars, terrain, props, the player's camera and interface) at quality
/// level `range(0)` (0 Low, 1 Medium, 2 High, 3 Ultra).
void BM_SandboxFrame(benchmark::State& state) {
  if (!bench::SharedWindow("render bench")) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  QualitySettings::SetQualityLevel(static_cast<int>(state.range(0)));
  Runtime runtime;
  runtime.time().fixedDeltaTime = ProjectSettings::Get().fixedDeltaTime;
  runtime.time().maximumDeltaTime = ProjectSettings::Get().maximumDeltaTime;
  Assets::Install(runtime, Assets::DefaultRoot());
  RenderOptions options;
  if (const char* s = std::getenv("BENCH_MSAA")) options.msaaSamples = std::atoi(s);
  RenderSystem& renderer = RenderSystem::Install(runtime, options);
  std::string error;
  if (!renderer.CreateDevice(1280, 720, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  ui::UISystem::Install(runtime);
  if (!runtime.LoadSceneNow("Sandbox", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 30; ++i) runtime.Frame(1.f / 60.f);  // settled on the grid, glyphs baked, uploads
  glFinish();
  state.counters["ms_per_frame"] = TimedFrames(state, runtime);
  state.counters["vertices"] = renderer.stats().vertices;
  state.counters["draw_calls"] = renderer.stats().drawCalls;
  QualitySettings::SetQualityLevel(2);
}

// Order matters: the empty frame is the baseline of the two that follow.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TenCarsNoShadows)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TenCarsWithShadows)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SandboxFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleLevel(LogLevel::Error);
  kit::RegisterKitTypes();
  std::string error;
  if (!ProjectSettings::Get().Load(Assets::DefaultRoot() + "/project.json", error)) std::fprintf(stderr, "render bench: %s\n", error.c_str());
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  auto ms = [&](const char* name) { return r.Counter(name, "ms_per_frame"); };
  std::printf("\nFrames at 1280x720 (ms per frame, glFinish included):\n");
  if (ms("BM_EmptyFrame") > 0) {
    bench::RatioReporter::PrintValues("10 cars / empty frame, High", ms("BM_TenCarsNoShadows"), ms("BM_EmptyFrame"), "ms");
    bench::RatioReporter::PrintValues("10 cars with shadows / empty, High", ms("BM_TenCarsWithShadows"), ms("BM_EmptyFrame"), "ms", 4.0);
  }
  const char* const levels[] = {"Low", "Medium", "High", "Ultra"};
  for (int i = 0; i < 4; ++i) {
    std::string name = "BM_SandboxFrame/" + std::to_string(i);
    if (!r.Has(name)) continue;
    std::string label = std::string("Sandbox with interface, ") + levels[i] + " / High";
    bench::RatioReporter::PrintValues(label.c_str(), ms(name.c_str()), ms("BM_SandboxFrame/2"), "ms", i == 1 ? 0.4 : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
