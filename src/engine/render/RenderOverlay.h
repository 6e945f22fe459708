#pragma once
// Something the renderer draws into its own target after the scene: inside each camera once its
// scene is drawn (with that camera's depth buffer, for things placed in the world), and once over all
// cameras (screen-space drawing, pixels from the bottom-left). The UI system is one. Overlays run in
// the order they were added, with the render target bound and its viewport set; they leave blending
// off and the depth mask on when they return.
//
// An overlay and the renderer unlink from each other when either is destroyed first.

#include "engine/math/Math.h"

namespace engine {

class Camera;
class RenderSystem;

class RenderOverlay {
 public:
  RenderOverlay() = default;
  virtual ~RenderOverlay();
  RenderOverlay(const RenderOverlay&) = delete;
  RenderOverlay& operator=(const RenderOverlay&) = delete;

  /// After `camera` drew the scene; `viewProj` is its view-projection (GL clip space).
  virtual void DrawInCamera(const Camera& /*camera*/, const Matrix4x4& /*viewProj*/) {}
  /// After every camera, over the whole target of width × height pixels.
  virtual void DrawOverScreen(int /*width*/, int /*height*/) {}

  /// Whether the renderer draws through OpenGL ES (shader preambles differ).
  static bool UsesGles();

 private:
  friend class RenderSystem;
  RenderSystem* attachedTo_ = nullptr;
};

}  // namespace engine
