#pragma once
// Math types and helpers with the game's conventions.
//
// Coordinates: x right, y up, z forward. A positive rotation about y turns forward toward right
// (clockwise seen from above); positive about x pitches the nose down. Angles in the gameplay API are
// degrees. Euler angles (x, y, z) are applied z first, then x, then y.
//
// Blends clamp their factor to [0, 1]; InverseLerp clamps; MoveTowards never overshoots; quaternion Lerp
// is normalised. Two points are equal below 1e-10 squared distance, two rotations above a 0.999999 dot.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  Vector4 ToVector4() const { return {r, g, b, a}; }
  friend bool operator==(const Color&, const Color&) = default;
  /// Component-wise linear blend, factor clamped to [0, 1].
  static Color Lerp(const Color& a, const Color& b, float t);
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Epsilon = std::numeric_limits<float>::epsilon();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
/// a + (b − a)·t with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// (v − a) / (b − a) clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float v);
/// Moves current toward target by at most maxDelta; never overshoots.
float MoveTowards(float current, float target, float maxDelta);
/// Shortest signed difference between two angles in degrees, in (−180, 180].
float DeltaAngle(float current, float target);
/// Angle blend along the shortest way, t clamped.
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
/// t wrapped into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);
/// 1 for v >= 0, −1 otherwise (0 counts as positive).
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
/// True when the two values differ by less than a relative epsilon (with a floor near zero).
bool Approximately(float a, float b);
/// Critically damped spring toward target; velocity is carried between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
float SmoothStep(float from, float to, float t);
}  // namespace Mathf

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};

inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
/// Unit vector along v, or zero for a (near-)zero vector.
Vector3 Normalized(const Vector3& v);
/// Component-wise blend, t clamped to [0, 1].
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
/// Unsigned angle in degrees, 0 when either vector is (near-)zero.
float Angle(const Vector3& from, const Vector3& to);
/// Angle in degrees, positive when the turn from `from` to `to` is clockwise looking along −axis
/// (that is: positive about y turns forward toward right).
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 Scale(const Vector3& a, const Vector3& b);
/// Spherical blend of directions (lengths blended linearly), t clamped.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float deltaTime, float maxSpeed = Mathf::Infinity);
/// Equal when the squared distance is below 1e-10.
inline bool Equal(const Vector3& a, const Vector3& b) { return SqrMagnitude(a - b) < 1e-10f; }
}  // namespace Vec3

namespace Vec2 {
inline float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
inline bool Equal(const Vector2& a, const Vector2& b) { return glm::dot(a - b, a - b) < 1e-10f; }
}  // namespace Vec2

namespace Quat {
inline const Quaternion identity{1, 0, 0, 0};
/// Rotation from Euler degrees, applied z first, then x, then y.
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
/// Euler degrees (each in [0, 360)) that Euler() turns back into q.
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation whose local z points along forward and whose local y is as close to up as possible.
/// A zero forward gives the identity; a forward parallel to up picks a stable perpendicular.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Inverse(const Quaternion& q);
/// Normalised linear blend along the shortest arc, t clamped.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
/// Equal when the dot product exceeds 0.999999 (q and −q count as different, as their blends do).
bool Equal(const Quaternion& a, const Quaternion& b);
Quaternion Normalize(const Quaternion& q);
}  // namespace Quat

}  // namespace engine
