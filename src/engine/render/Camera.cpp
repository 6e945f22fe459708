/*
 * Converts between the world, a camera's viewport and screen pixels, and finds the enabled
 * cameras. The view and projection matrices are rebuilt from the transform and the public fields
 * on each call, so a changed field takes effect at once and nothing needs refreshing. World to
 * screen goes through viewport coordinates; the way back unprojects a viewport point into a ray
 * and walks along it to the wanted distance.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/Serialize.h"
#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/Find.h"

namespace engine {

template <>
struct EnumNames<CameraClearFlags> {
  static constexpr std::pair<CameraClearFlags, const char*> values[] = {{CameraClearFlags::Skybox, "Skybox"},
                                                                        {CameraClearFlags::SolidColor, "SolidColor"},
                                                                        {CameraClearFlags::Depth, "Depth"},
                                                                        {CameraClearFlags::Nothing, "Nothing"}};
};

Camera* Camera::main() {
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  // The stable sort keeps cameras of equal depth in the order they were found.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// Adding 0.5 rounds to the nearest pixel: 1921 wide with rect.z 0.5 gives 961. The minimum of 1
// keeps aspect() from dividing by zero when the rect is tiny.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(static_cast<float>(Screen::width()) * rect.z + 0.5f)); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(static_cast<float>(Screen::height()) * rect.w + 0.5f)); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

float Camera::effectiveFar() const {
  float drawDistance = QualitySettings::current().drawDistance;
  // A draw distance of 0 or less means no limit. With a far plane of 1000 and a draw distance of
  // 400 the result is 400; the next line keeps it beyond the near plane.
  float f = drawDistance > 0.f ? std::min(farClipPlane, drawDistance) : farClipPlane;
  return std::max(f, nearClipPlane + 0.01f);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Only position and rotation enter the pose, so scaling the camera's object does not distort the
  // view.
  Matrix4x4 world = glm::translate(Matrix4x4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  // Our camera looks along its +z; GL's looks along −z: flip z after the inverse pose.
  return glm::scale(Matrix4x4(1.f), Vector3(1.f, 1.f, -1.f)) * glm::inverse(world);
}

Matrix4x4 Camera::projectionMatrix() const {
  float n = std::max(1e-4f, nearClipPlane), f = effectiveFar();
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.f)), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  Vector4 clip = projectionMatrix() * worldToCameraMatrix() * Vector4(p, 1.f);
  // Keeps the division finite for points in the camera's plane. Behind a perspective camera w is
  // negative, so x and y come out mirrored; callers must check that the returned z is positive.
  float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  Vector3 ndc = Vector3(clip) / w;
  float z = glm::dot(p - transform().position(), transform().forward());
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  return {(rect.x + v.x * rect.z) * sw, (rect.y + v.y * rect.w) * sh, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // Inverse of ViewportToScreenPoint, so the rect needs a non-zero width and height. On a 1920
  // pixel screen with rect x 0.5 and width 0.5, pixel 1440 gives (0.75 - 0.5) / 0.5 = 0.5.
  return {(s.x / sw - rect.x) / rect.z, (s.y / sh - rect.y) / rect.w, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  Ray r = ViewportPointToRay(v);
  const Vector3 camPos = transform().position(), fwd = transform().forward();
  // Orthographic rays start on the near plane, so the distance already covered is subtracted: with
  // near 0.3 and v.z 10 the point moves 9.7 further.
  if (orthographic) return r.origin + fwd * (v.z - glm::dot(r.origin - camPos, fwd));
  // Perspective rays pass through the camera position: walk along until the forward distance is v.z.
  float along = glm::dot(r.direction, fwd);
  return along > 1e-6f ? camPos + r.direction * (v.z / along) : r.origin;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  Matrix4x4 inv = glm::inverse(projectionMatrix() * worldToCameraMatrix());
  // Unprojects the same x and y at depth -1 and +1, the near and far planes in GL clip space; v.z
  // is not used.
  Vector4 ndcNear(v.x * 2.f - 1.f, v.y * 2.f - 1.f, -1.f, 1.f), ndcFar(ndcNear.x, ndcNear.y, 1.f, 1.f);
  Vector4 a = inv * ndcNear, b = inv * ndcFar;
  Vector3 pa = Vector3(a) / a.w, pb = Vector3(b) / b.w;
  return Ray(pa, pb - pa);
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

void Camera::Reflect(Fields<Camera>& f) {
  f("fieldOfView", &Camera::fieldOfView)("nearClipPlane", &Camera::nearClipPlane)("farClipPlane", &Camera::farClipPlane)(
      "depth", &Camera::depth)("clearFlags", &Camera::clearFlags)("backgroundColor", &Camera::backgroundColor)(
      "cullingMask", &Camera::cullingMask)("rect", &Camera::rect)("orthographic", &Camera::orthographic)(
      "orthographicSize", &Camera::orthographicSize);
}

}  // namespace engine
