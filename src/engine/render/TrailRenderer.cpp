/*
 * Keeps the trail's points oldest first, since new ones go to the back with the current time and
 * removal preserves order. LateUpdate ages and adds points; bounds() encloses what is left.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

template <>
struct EnumNames<LineAlignment> {
  static constexpr std::pair<LineAlignment, const char*> values[] = {{LineAlignment::View, "View"}, {LineAlignment::Local, "Local"}};
};

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::AddPosition(const Vector3& p) { points_.push_back({p, Time::time()}); }

void TrailRenderer::LateUpdate() {
  float now = Time::time();
  // Runs before the emitting test so that a stopped trail still fades. With time = 5, a point
  // dropped at 10 goes at 15.
  points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time >= time; }),
                points_.end());
  if (!emitting) return;
  Vector3 here = transform().position();
  // The empty test must come first, as back() needs a point; it also starts a new ribbon after
  // Clear().
  if (points_.empty() || Vec3::Distance(points_.back().position, here) >= minVertexDistance) points_.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
  if (points_.empty()) return {transform().position(), Vector3(0.f)};
  Vector3 mn = points_.front().position, mx = mn;
  for (const auto& p : points_) {
    mn = glm::min(mn, p.position);
    mx = glm::max(mx, p.position);
  }
  // Half the wider end is added on every axis because the ribbon may face any way: widths 1 and 0
  // pad by 0.5.
  float w = std::max(startWidth, endWidth) * 0.5f;
  return Bounds::FromMinMax(mn - Vector3(w), mx + Vector3(w));
}

void TrailRenderer::Reflect(Fields<TrailRenderer>& f) {
  f.Inherit<Renderer>();
  f("time", &TrailRenderer::time)("startWidth", &TrailRenderer::startWidth)("endWidth", &TrailRenderer::endWidth)(
      "startColor", &TrailRenderer::startColor)("endColor", &TrailRenderer::endColor)(
      "minVertexDistance", &TrailRenderer::minVertexDistance)("emitting", &TrailRenderer::emitting)(
      "alignment", &TrailRenderer::alignment);
}

}  // namespace engine
