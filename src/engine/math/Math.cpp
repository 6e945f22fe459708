/*
 * Implements the scalar, colour, vector and quaternion helpers on top of glm. The angle functions
 * build on Repeat, which wraps a value into a range, and many vector and quaternion functions
 * build on Normalized, whose zero result marks a missing direction. Degenerate input is mostly
 * caught before a division or acos and answered with a plain value such as zero, the target or
 * identity. Angles are in degrees at the interface and radians inside.
 */
#include "engine/math/Math.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = Mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Mathf {

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.f;
  // Also works for a descending range: a = 20, b = 10, v = 15 gives 0.5.
  return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
  if (length == 0.f) return 0.f;
  // floor makes negative input wrap upwards: -30 with length 360 gives 330. Rounding can make the
  // result equal to length itself.
  return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
  // Wraps over a full there-and-back trip, then folds it: t = 4 with length 3 gives 2.
  t = Repeat(t, length * 2.f);
  return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.f);
  // Picks the shorter way round: 350 to 10 gives 20, and 10 to 350 gives 340, which becomes -20.
  if (delta > 180.f) delta -= 360.f;
  return delta;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  // Within reach the target is returned as given. Otherwise the result is not wrapped: from 350
  // towards 10 by 15 gives 365.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger operand; the Epsilon term keeps it usable near zero.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // Critically damped spring (Game Programming Gems 4, 1.10), with a speed limit.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance to the goal is what limits the speed; the real target is kept in
  // originalTo for the overshoot test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  // Uses the incoming velocity, so it must be computed before the next line overwrites it. The
  // caller keeps velocity between calls.
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step has passed the target; the result then lands on it and velocity becomes
  // zero.
  if ((originalTo - current > 0.f) == (output > originalTo)) {
    output = originalTo;
    velocity = deltaTime > 0.f ? (output - originalTo) / deltaTime : 0.f;
  }
  return output;
}

float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.f * t * t * t + 3.f * t * t;
  return to * t + from * (1.f - t);
}

}  // namespace Mathf

namespace Vec3 {

Vector3 Normalized(const Vector3& v) {
  float m = glm::length(v);
  // Very short vectors become zero, and AngleAxis, LookRotation and FromToRotation test for that.
  return m > 1e-5f ? v / m : Vector3(0.f);
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  Vector3 d = target - current;
  float sq = glm::dot(d, d);
  // Squaring would lose the sign of a negative step, so it is checked first; such a step moves
  // away from the target.
  if (sq == 0.f || (maxDistanceDelta >= 0.f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d / std::sqrt(sq) * maxDistanceDelta;
}

float Angle(const Vector3& from, const Vector3& to) {
  float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
  if (denom < 1e-15f) return 0.f;
  // Rounding can push the cosine slightly past 1, where acos would return NaN.
  float d = Mathf::Clamp(glm::dot(from, to) / denom, -1.f, 1.f);
  return std::acos(d) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  float unsignedAngle = Angle(from, to);
  // Positive when axis points to the same side as from × to.
  float s = glm::dot(axis, glm::cross(from, to));
  return unsignedAngle * Mathf::Sign(s);
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  float sq = glm::dot(onNormal, onNormal);
  if (sq < Mathf::Epsilon) return Vector3(0.f);
  // Dividing by the squared length means onNormal need not be a unit vector.
  return onNormal * (glm::dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
  // Unlike Project, this expects a unit normal. Direction (1, -1, 0) with normal (0, 1, 0) gives
  // (1, 1, 0).
  return direction - 2.f * glm::dot(normal, direction) * normal;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  float sq = glm::dot(v, v);
  if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
  return v;
}

Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  t = Mathf::Clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  // A vector of almost no length has no direction to turn, so this falls back to a straight blend.
  if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
  Vector3 na = a / la, nb = b / lb;
  float d = Mathf::Clamp(glm::dot(na, nb), -1.f, 1.f);
  float theta = std::acos(d) * t;
  // The part of nb perpendicular to na. Once normalised, it spans with na the plane of the turn;
  // direction and length are interpolated separately.
  Vector3 rel = nb - na * d;
  float rl = glm::length(rel);
  Vector3 dir;
  if (rl < 1e-6f) {
    // The helper axis is switched when na lies close to x, so that the cross product does not
    // vanish.
    dir = d > 0.f ? na : glm::normalize(glm::cross(na, std::fabs(na.x) < 0.9f ? right : up));
    if (d > 0.f) return na * Mathf::LerpUnclamped(la, lb, t);
    // Opposite vectors: turn about any perpendicular axis.
    Vector3 perp = dir;
    return (na * std::cos(theta) + perp * std::sin(theta)) * Mathf::LerpUnclamped(la, lb, t);
  }
  dir = na * std::cos(theta) + (rel / rl) * std::sin(theta);
  return dir * Mathf::LerpUnclamped(la, lb, t);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  Vector3 originalTo = target;
  change = ClampMagnitude(change, maxSpeed * smoothTime);
  Vector3 goal = current - change;
  Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  Vector3 output = goal + (change + temp) * exp;
  // Positive when the output lies beyond the target as seen from the current position. If both
  // start equal the product is 0 and no snap occurs.
  if (glm::dot(originalTo - current, output - originalTo) > 0.f) {
    output = originalTo;
    velocity = deltaTime > 0.f ? (output - originalTo) / deltaTime : Vector3(0.f);
  }
  return output;
}

}  // namespace Vec3

namespace Vec2 {
Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  Vector2 d = target - current;
  float sq = glm::dot(d, d);
  if (sq == 0.f || (maxDistanceDelta >= 0.f && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + d / std::sqrt(sq) * maxDistanceDelta;
}
}  // namespace Vec2

namespace Quat {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  Vector3 n = Vec3::Normalized(axis);
  if (glm::dot(n, n) == 0.f) return identity;
  return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
  // z first, then x, then y: q = qy · qx · qz.
  return AngleAxis(y, Vec3::up) * AngleAxis(x, Vec3::right) * AngleAxis(z, Vec3::forward);
}

namespace {
float Wrap360(float deg) {
  float r = Mathf::Repeat(deg, 360.f);
  // A tiny negative angle such as -1e-6 rounds to exactly 360 in Repeat, and is reported as 0.
  return r >= 360.f ? 0.f : r;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: element (row r, column c) is m[c][r]. With M = Ry·Rx·Rz:
  // m12 = −sin x, (m10, m11) = cos x·(sin z, cos z), (m02, m22) = cos x·(sin y, cos y).
  float m12 = m[2][1];
  float x, y, z;
  // Near ±90° cos x approaches zero, and both atan2 calls would be left with nothing but rounding
  // noise.
  if (std::fabs(m12) < 0.99999f) {
    x = std::asin(-m12);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: x = ±90°, fold z into y.
    x = m12 < 0.f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 z = Vec3::Normalized(forward);
  if (glm::dot(z, z) == 0.f) return identity;
  Vector3 x = glm::cross(up, z);
  // Also catches a zero up vector.
  if (glm::dot(x, x) < 1e-12f) {
    // forward parallel to up: any right vector perpendicular to forward will do.
    Vector3 helper = std::fabs(z.z) < 0.9f ? Vec3::forward : Vec3::right;
    x = glm::cross(helper, z);
  }
  x = glm::normalize(x);
  Vector3 y = glm::cross(z, x);
  // The columns are right, up and forward. y is rebuilt from z and x, so the given up only needs
  // to indicate a side.
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = Vec3::Normalized(from), b = Vec3::Normalized(to);
  if (glm::dot(a, a) == 0.f || glm::dot(b, b) == 0.f) return identity;
  float d = glm::dot(a, b);
  if (d >= 1.f - 1e-6f) return identity;
  // For opposite vectors the formula below would give a zero quaternion, so this makes a half turn
  // about an axis perpendicular to a.
  if (d <= -1.f + 1e-6f) {
    Vector3 axis = glm::cross(Vec3::right, a);
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3::up, a);
    return glm::angleAxis(Mathf::PI, glm::normalize(axis));
  }
  Vector3 c = glm::cross(a, b);
  // This is the half-angle quaternion before scaling: at 90° d is 0 and c has length 1, so
  // normalising gives w = 0.7071, the cosine of 45°.
  Quaternion q(1.f + d, c.x, c.y, c.z);
  return glm::normalize(q);
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Quaternion Normalize(const Quaternion& q) {
  float l = glm::length(q);
  return l > 1e-12f ? q / l : identity;
}

Quaternion Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  // q and -q are the same rotation; flipping the sign takes the shorter path.
  Quaternion b = glm::dot(a, bIn) < 0.f ? -bIn : bIn;
  Quaternion r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
  return Normalize(r);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return glm::normalize(glm::slerp(a, b, Mathf::Clamp01(t)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  float d = std::min(std::fabs(glm::dot(a, b)), 1.f);
  // The dot product is the cosine of half the angle, hence the factor 2. Angles below about 0.16°
  // count as 0.
  return d > 0.999999f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.f) return to;
  // An angle of 90 with a step of 30 gives t = 1/3. A negative step is clamped to 0 in Slerp and
  // leaves the rotation at `from`.
  return Slerp(from, to, std::min(1.f, maxDegreesDelta / angle));
}

// The sign of the dot product counts here, so q and -q compare as different although Angle between
// them is 0.
bool Equal(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b) > 0.999999f; }

}  // namespace Quat
}  // namespace engine
