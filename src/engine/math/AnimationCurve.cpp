/*
 * Stores keys sorted by time and evaluates a cubic Hermite segment between the two around the
 * requested time. The constructors sort and AddKey inserts in place, so Evaluate can use binary
 * search.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) { Sort(); }
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { Sort(); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time get a flat slope instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
  return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve{{t0, value, 0.f, 0.f}, {t1, value, 0.f, 0.f}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0.f, 0.f}, {t1, v1, 0.f, 0.f}};
}

void AnimationCurve::Sort() {
  // Stable, so keys sharing a time keep the order they were given in.
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(const Keyframe& key) {
  // Lands after keys of equal time: adding time 1 to 0, 1, 2 returns index 2.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  it = keys_.insert(it, key);
  return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.f, 0.f}); }

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.f;
  if (time <= keys_.front().time) return keys_.front().value;
  // These early returns ensure that the search below finds a key with another before it.
  if (time >= keys_.back().time) return keys_.back().value;
  // First key whose time exceeds `time`; the segment is [k0, k1].
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *it;
  const Keyframe& k0 = *(it - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0.f) return k1.value;
  float t = (time - k0.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  // Hermite weights; tangents are per second, hence the factor dt. With flat tangents from 0 to 1,
  // t = 0.25 gives 0.15625.
  float h00 = 2.f * t3 - 3.f * t2 + 1.f;
  float h10 = t3 - 2.f * t2 + t;
  float h01 = -2.f * t3 + 3.f * t2;
  float h11 = t3 - t2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace engine
