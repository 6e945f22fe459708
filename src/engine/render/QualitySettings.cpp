/*
 * Keeps one process-wide quality index and looks up its settings in a fixed table ordered from
 * cheapest to costliest. The setter clamps the index, so the unchecked lookup stays in range.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Index into levels(); 2 is "High".
std::atomic<int> g_level{2};
}

const std::vector<QualityLevel>& QualitySettings::levels() {
  static const std::vector<QualityLevel> list = {
      {"Low", 0, 0.f, 0.25f, 200.f, 2, 1},
      {"Medium", 1024, 50.f, 0.5f, 350.f, 4, 2},
      {"High", 2048, 80.f, 1.f, 600.f, 8, 4},
      {"Ultra", 4096, 120.f, 1.f, 1000.f, 16, 8},
  };
  return list;
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const auto& l : levels()) out.push_back(l.name);
  return out;
}

int QualitySettings::GetQualityLevel() { return g_level.load(); }

void QualitySettings::SetQualityLevel(int index, bool) { g_level = std::clamp(index, 0, levelCount() - 1); }

const QualityLevel& QualitySettings::current() { return levels()[static_cast<size_t>(GetQualityLevel())]; }

// At "Low" (0.25), 10 gives 2.5 and rounds to 3, while 1 gives 0.25 and is raised to 1.
int QualitySettings::ScaledMaxParticles(int maxParticles) {
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(std::max(0, maxParticles)) * current().particleBudget)));
}

}  // namespace engine
