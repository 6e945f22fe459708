/*
 * Keeps one process-wide list of debug lines: drawing calls append, lines() exposes the list, and
 * EndFrame removes what has expired.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>

#include "engine/scene/Runtime.h"

namespace engine {

namespace {
std::vector<DebugDraw::Line>& Store() {
  static std::vector<DebugDraw::Line> lines;
  return lines;
}
double Now() {
  Runtime* rt = Runtime::TryCurrent();
  // Without a runtime the time stays 0, so lines with a positive duration remain until Clear or
  // the size limit removes them.
  return rt ? rt->time().time : 0.0;
}
constexpr size_t kMaxLines = 8192;
}  // namespace

void DebugDraw::DrawLine(const Vector3& a, const Vector3& b, const Color& c, float duration) {
  auto& s = Store();
  if (s.size() >= kMaxLines) s.erase(s.begin(), s.begin() + static_cast<long>(s.size() - kMaxLines + 1));
  s.push_back({a, b, c, Now() + std::max(0.f, duration), false});
}

void DebugDraw::DrawRay(const Vector3& start, const Vector3& dir, const Color& c, float duration) {
  DrawLine(start, start + dir, c, duration);
}

const std::vector<DebugDraw::Line>& DebugDraw::lines() { return Store(); }

void DebugDraw::EndFrame() {
  double now = Now();
  auto& s = Store();
  // Marking comes before removal, so a line of duration 0 goes at its first EndFrame.
  for (auto& l : s) l.drawnOnce = true;
  s.erase(std::remove_if(s.begin(), s.end(), [now](const Line& l) { return l.drawnOnce && l.until <= now; }), s.end());
}

void DebugDraw::Clear() { Store().clear(); }

}  // namespace engine
