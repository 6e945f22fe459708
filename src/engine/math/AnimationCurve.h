#pragma once
// A curve of Hermite keys: each key has a time, a value and tangents on both sides (slope per second).
// Outside the first and last key the curve holds the end values; an empty curve evaluates to 0.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;   ///< slope arriving at the key (value per second)
  float outTangent = 0.f;  ///< slope leaving the key (value per second)
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  /// Straight line from (t0, v0) to (t1, v1), tangents set to its slope.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float value);
  /// Smooth step from (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;

  /// Inserts a key, keeping keys sorted by time; returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  const Keyframe& operator[](int i) const { return keys_[static_cast<size_t>(i)]; }

  friend bool operator==(const AnimationCurve& a, const AnimationCurve& b);

 private:
  void Sort();
  std::vector<Keyframe> keys_;
};

inline bool operator==(const Keyframe& a, const Keyframe& b) {
  return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
}
inline bool operator==(const AnimationCurve& a, const AnimationCurve& b) { return a.keys_ == b.keys_; }

}  // namespace engine
