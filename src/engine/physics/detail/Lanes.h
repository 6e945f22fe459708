#pragma once
// Private: four floats in one register (GCC/Clang vector extensions: SSE on x86, NEON on ARM) and
// three of them as a vector, for code that runs the same arithmetic for up to four wheels at once.
// Every operation is the IEEE operation of the scalar code lane by lane, in the same order (no fused
// multiply-adds, no reassociation), so a result is the same to the bit as the scalar one; the helpers
// mirror Bullet's scalar btVector3 formulas (dot as (x·x + y·y) + z·z, normalise by the reciprocal of
// the length) and std::min/max/clamp's choices, signed zeros included.

#include <cmath>
#include <cstdint>

#include "engine/physics/detail/BulletTypes.h"

namespace engine::detail::lanes {

using F4 = float __attribute__((vector_size(16)));
using M4 = int32_t __attribute__((vector_size(16)));  ///< lane masks: −1 true, 0 false

inline F4 Splat(float v) { return F4{v, v, v, v}; }
inline M4 SplatMask(bool v) { return v ? M4{-1, -1, -1, -1} : M4{0, 0, 0, 0}; }
inline F4 Select(M4 m, F4 a, F4 b) { return m ? a : b; }
inline M4 Select(M4 m, M4 a, M4 b) { return m ? a : b; }
/// std::max(a, b) lane by lane: (a < b) ? b : a.
inline F4 Max(F4 a, F4 b) { return a < b ? b : a; }
/// std::min(a, b): (b < a) ? b : a.
inline F4 Min(F4 a, F4 b) { return b < a ? b : a; }
/// std::clamp(v, lo, hi): (v < lo) ? lo : (hi < v) ? hi : v.
inline F4 Clamp(F4 v, F4 lo, F4 hi) { return v < lo ? lo : (hi < v ? hi : v); }
inline F4 Abs(F4 v) { return (F4)((M4)v & M4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}); }
/// v > 0 ? 1 : (v < 0 ? −1 : 0).
inline F4 Sign(F4 v) { return v > 0.f ? Splat(1.f) : (v < 0.f ? Splat(-1.f) : Splat(0.f)); }
inline F4 Sqrt(F4 v) { return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])}; }
inline F4 Atan(F4 v) { return F4{std::atan(v[0]), std::atan(v[1]), std::atan(v[2]), std::atan(v[3])}; }
inline bool Any(M4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }

struct V3 {
  F4 x, y, z;
  /// Lane `i` as a Bullet vector, and back.
  btVector3 Get(int i) const { return btVector3(x[i], y[i], z[i]); }
  void Set(int i, const btVector3& v) {
    x[i] = v.x();
    y[i] = v.y();
    z[i] = v.z();
  }
};
inline V3 Splat(const btVector3& v) { return {Splat(v.x()), Splat(v.y()), Splat(v.z())}; }
inline V3 operator+(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(const V3& a, F4 s) { return {a.x * s, a.y * s, a.z * s}; }
inline F4 Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(const V3& a, const V3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline V3 Select(M4 m, const V3& a, const V3& b) { return {m ? a.x : b.x, m ? a.y : b.y, m ? a.z : b.z}; }
/// btMatrix3x3 · v: each row dotted with v.
inline V3 Mul(const btMatrix3x3& m, const V3& v) {
  auto row = [&](int r) { return Splat(m[r].x()) * v.x + Splat(m[r].y()) * v.y + Splat(m[r].z()) * v.z; };
  return {row(0), row(1), row(2)};
}
/// btTransform · p: v.dot3(rows) + origin.
inline V3 Mul(const btTransform& t, const V3& p) {
  const btMatrix3x3& b = t.getBasis();
  auto row = [&](int r) { return p.x * Splat(b[r].x()) + p.y * Splat(b[r].y()) + p.z * Splat(b[r].z()); };
  return {row(0) + Splat(t.getOrigin().x()), row(1) + Splat(t.getOrigin().y()), row(2) + Splat(t.getOrigin().z())};
}
/// btVector3::normalize(): times the reciprocal of the length.
inline V3 Normalized(const V3& v) {
  const F4 inv = Splat(1.f) / Sqrt(Dot(v, v));
  return v * inv;
}

}  // namespace engine::detail::lanes
