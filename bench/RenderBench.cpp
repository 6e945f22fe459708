// Frame time at 1280×720 offscreen (llvmpipe without a GPU): ten car-sized meshes of ~15k vertices
// each on a ground plane, with the sun's shadow map and without it, against an empty frame (sky
// only) measured in the same run. Each frame is finished on the GPU side (glFinish) before the clock
// stops. Counters: ms per frame and the ratio to the empty frame. Quality "High" (4× MSAA, 2048²
// shadow map); BENCH_MSAA=1 (or another count) caps the anti-aliasing.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/EngineTypes.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "BenchWindow.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"

using namespace engine;

namespace {

double g_emptyMs = 0.0;


enum class SceneKind { Empty, Cars, CarsWithShadows };

void RunScene(benchmark::State& state, SceneKind kind) {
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
  int vertices = 0;
  if (kind != SceneKind::Empty) {
    auto ground = GameObject::Create("Ground");
    ground->AddComponent<MeshFilter>()->sharedMesh = Primitives::Plane({200, 200});
    ground->AddComponent<MeshRenderer>()->sharedMaterials = {std::make_shared<Material>(Color(0.6f, 0.6f, 0.55f))};
    auto paint = std::make_shared<Material>(Color(0.7f, 0.1f, 0.1f));
    paint->smoothness = 0.8f;
    for (int i = 0; i < 10; ++i) {
      // A separate ~15k-vertex mesh per car, as dented bodies are (each its own upload and draw).
      auto body = Primitives::Sphere(0.5f, 122, 122);
      vertices += body->vertexCount();
      auto* go = GameObject::Create("Car");
      go->transform().setPosition({-10.f + 5.f * static_cast<float>(i % 5), 0.8f, -2.f + 8.f * static_cast<float>(i / 5)});
      go->transform().setLocalScale({1.8f, 1.4f, 4.2f});
      go->AddComponent<MeshFilter>()->sharedMesh = body;
      go->AddComponent<MeshRenderer>()->sharedMaterials = {paint};
    }
  }
  runtime.Frame(1.f / 60.f);  // uploads
  glFinish();
  double totalMs = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    runtime.Frame(1.f / 60.f);
    glFinish();
    totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++frames;
  }
  double ms = totalMs / static_cast<double>(std::max<int64_t>(1, frames));
  if (kind == SceneKind::Empty) g_emptyMs = ms;
  state.counters["ms_per_frame"] = ms;
  state.counters["vertices"] = vertices;
  if (g_emptyMs > 0.0) state.counters["x_empty_frame"] = ms / g_emptyMs;
}

void BM_EmptyFrame(benchmark::State& s) { RunScene(s, SceneKind::Empty); }
void BM_TenCarsNoShadows(benchmark::State& s) { RunScene(s, SceneKind::Cars); }
void BM_TenCarsWithShadows(benchmark::State& s) { RunScene(s, SceneKind::CarsWithShadows); }

// Order matters: the empty frame is the baseline of the two that follow.
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TenCarsNoShadows)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_TenCarsWithShadows)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleLevel(LogLevel::Error);
  RegisterEngineTypes();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
