#pragma once
// A view into the scene. Cameras draw in increasing `depth`; each clears as its clearFlags say and
// draws the layers of its cullingMask into its viewport `rect` (fractions of the screen).
//
// Screen coordinates are pixels from the bottom-left corner of the screen; a screen point's z is the
// distance in metres in front of the camera (along its forward axis). Viewport coordinates are 0..1
// across the camera's rect.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/LayerMask.h"
#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/scene/Component.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  float fieldOfView = 60.f;       ///< vertical, degrees
  float nearClipPlane = 0.3f;     ///< metres
  float farClipPlane = 1000.f;    ///< metres (the quality level's draw distance may cut it shorter)
  float depth = 0.f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};
  LayerMask cullingMask = LayerMask::Everything();
  Vector4 rect{0.f, 0.f, 1.f, 1.f};  ///< x, y, width, height as fractions of the screen
  bool orthographic = false;
  float orthographicSize = 5.f;   ///< half the view height in metres (orthographic)

  /// The first enabled camera tagged "MainCamera" in a live object, or null.
  static Camera* main();
  /// Every enabled camera on a live object, in drawing order (by depth).
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  /// Far plane actually used (farClipPlane limited by the quality level's draw distance).
  float effectiveFar() const;

  /// Camera-space matrix in GL convention (looking down −z).
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  /// A ray from the near plane through the screen point (pixels).
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Camera>& f);
};

}  // namespace engine
