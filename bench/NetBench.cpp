// The main thread while the network works: the longest frame of the promotion test scene (two areas,
// drawn offscreen at 1280×720) while the promotion feed, its pictures and a dozen hostile downloads
// (a one-byte-a-second drip, 200 MB bodies, resets, a decompression bomb, a broken picture, deep
// JSON...) are in flight and finishing, against the same scene with no network work, in the same
// run. Frames are paced at 60 Hz so that downloads land across many of them. Goal: the longest
// frame grows by less than 5 ms. Counters: longest and 99th-percentile frame in ms, and the added ms.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BenchReport.h"
#include "BenchWindow.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Find.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UISystem.h"
#include "game/GameTypes.h"
#include "game/promotion/InGamePromotion.h"
#include "game/promotion/PromotionSettings.h"
#include "support/HostileServer.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

struct Frames {
  double maxMs = 0.0, p99Ms = 0.0;
};

/// CPU time of the calling thread: what the main thread itself did, without the time a busy machine
/// kept it off a core.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

Frames Measure(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Frames f;
  if (ms.empty()) return f;
  f.maxMs = ms.back();
  f.p99Ms = ms[static_cast<size_t>(static_cast<double>(ms.size() - 1) * 0.99)];
  return f;
}

void Run(benchmark::State& state, bool network, bool draw) {
  if (draw && !bench::SharedWindow("net bench")) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  crumple_test::HostileServer server;
  if (network && !server.Start()) {
    state.SkipWithError("no loopback port for the test server");
    return;
  }
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / "crumple-net-bench";
  fs::remove_all(data);
  for (auto _ : state) {
    Runtime runtime;
    Assets::Install(runtime, Assets::DefaultRoot());
    RenderOptions options;
    options.msaaSamples = 1;
    RenderSystem& renderer = RenderSystem::Install(runtime, options);
    std::string error;
    if (draw && !renderer.CreateDevice(1280, 720, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    Screen::SetSize(1280, 720);
    ui::UISystem::Install(runtime);
    HttpClient& client = HttpClient::Get();
    Application::SetPersistentDataPath(network ? data.string() : "");
    game::PromotionSettings::urlOverride = network ? server.Url("/feed.json") : "";
    if (!runtime.LoadSceneNow("PromotionTest", &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (!network) {
      // The baseline draws the areas' panels too (as the network run does once the tiles are in), so
      // that the glyphs and sprites that showing them costs once are not counted against the network.
      for (auto* group : FindObjectsOfType<ui::CanvasGroup>()) group->alpha = 1.f;
    }
    std::vector<HttpRequest> hostile;
    if (network) {
      for (const char* path : {"/drip.json", "/huge", "/huge-chunked", "/truncated.json", "/deep.json", "/redirect-file",
                               "/redirect-loop", "/status/404", "/status/500", "/wrong-types.json", "/bad-links.json"})
        hostile.push_back(client.GetText(server.Url(path)));
      hostile.push_back(client.GetText(server.ResetUrl()));
      for (const char* path : {"/bomb.png", "/not-a-picture.png", "/pic/4.png", "/pic/5.png", "/pic/6.png"})
        hostile.push_back(client.GetPicture(server.Url(path)));
    }
    std::vector<double> ms, cpuMs;
    // 6 s at 60 Hz: the feed, its pictures, the areas filling and the rotation, the hostile answers
    // ending (all but the drip, which is still dripping when the scene ends).
    for (int frame = 0; frame < 360; ++frame) {
      auto t0 = Clock::now();
      double c0 = ThreadCpuMs();
      runtime.Frame(1.f / 60.f);
      if (draw) glFinish();
      double c1 = ThreadCpuMs();
      auto t1 = Clock::now();
      if (frame >= 3) {  // after start-up
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpuMs.push_back(c1 - c0);
      }
      std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
    }
    auto* promo = game::InGamePromotion::HasInstance() ? game::InGamePromotion::Instance() : nullptr;
    if (network && (!promo || !promo->isInitialized)) state.SkipWithError("the tiles never became ready");
    if (std::getenv("NET_BENCH_TRACE"))
      for (size_t i = 0; i < ms.size(); ++i)
        if (ms[i] > 10.0) std::fprintf(stderr, "frame %zu: %.1f ms\n", i + 3, ms[i]);
    Frames f = Measure(ms), cpu = Measure(cpuMs);
    state.counters["max_frame_ms"] = f.maxMs;
    state.counters["p99_frame_ms"] = f.p99Ms;
    state.counters["max_cpu_ms"] = cpu.maxMs;
  }
  game::PromotionSettings::urlOverride.clear();
  Application::SetPersistentDataPath("");
  fs::remove_all(data);
}

// Not drawn: the main thread's own work (the frame loop, layout, the hand-over of results, tiles made,
// pictures made textures, cache writes). Drawn: the same plus rasterising on llvmpipe and the uploads
// of the new pictures, far noisier on a shared machine.
void BM_NotDrawnWithoutNetwork(benchmark::State& s) { Run(s, false, false); }
void BM_NotDrawnWhileHostileFeedsDownload(benchmark::State& s) { Run(s, true, false); }
void BM_DrawnWithoutNetwork(benchmark::State& s) { Run(s, false, true); }
void BM_DrawnWhileHostileFeedsDownload(benchmark::State& s) { Run(s, true, true); }

// Three runs each, the median kept: one frame's maximum on a shared machine moves a lot.
BENCHMARK(BM_NotDrawnWithoutNetwork)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_NotDrawnWhileHostileFeedsDownload)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_DrawnWithoutNetwork)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DrawnWhileHostileFeedsDownload)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  Log::SetConsoleLevel(LogLevel::Error);
  game::RegisterGameTypes();
  std::string error;
  if (!ProjectSettings::Get().Load(Assets::DefaultRoot() + "/project.json", error)) std::fprintf(stderr, "net bench: %s\n", error.c_str());
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  std::printf("\nLongest main-thread frame, with the downloads against without (goal: under 5 ms added)\n");
  for (const auto& [label, ours, base, counter] :
       {std::tuple{"not drawn, main-thread CPU", "BM_NotDrawnWhileHostileFeedsDownload", "BM_NotDrawnWithoutNetwork", "max_cpu_ms"},
        std::tuple{"not drawn, wall clock", "BM_NotDrawnWhileHostileFeedsDownload", "BM_NotDrawnWithoutNetwork", "max_frame_ms"},
        std::tuple{"drawn, wall clock", "BM_DrawnWhileHostileFeedsDownload", "BM_DrawnWithoutNetwork", "max_frame_ms"}}) {
    if (!r.Has(ours) || !r.Has(base)) continue;
    const double with = r.Counter(ours, counter), without = r.Counter(base, counter);
    bench::RatioReporter::PrintValues(label, with, without, "ms");
    bench::RatioReporter::PrintValue("  added", with - without, "ms", 5.0);
  }
  benchmark::Shutdown();
  return 0;
}
