#pragma once
// The renderer, an engine System whose Render() hook (after LateUpdate) draws every enabled camera in
// depth order into an offscreen target: sky, opaque meshes lit by the sun (with a shadow map), the
// hemisphere ambient and the nearest point and spot lights, fog, then transparent meshes (back to
// front), trails, particles and debug lines. The target is read back for screenshots and tests, and
// blitted to the window when there is one.
//
// Culling always runs, with or without a GPU device: each renderer's isVisible flag says whether some
// camera's frustum held its bounds this frame. Gameplay tests that only need visibility may install
// the system without a device. Drawing needs CreateDevice() with a current GL context (see Window).
//
// GPU copies: a mesh is uploaded on first draw and again whenever Mesh::version() changed (once per
// change however many renderers draw it); textures likewise. Copies of meshes and textures that are
// gone are released every few seconds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderOverlay.h"
#include "engine/scene/Runtime.h"

namespace engine {

struct RenderStats {
  int drawCalls = 0;         ///< this frame
  int vertices = 0;          ///< this frame: indices drawn over every pass (the vertex shader's work)
  int visibleRenderers = 0;  ///< this frame, over all cameras
  int shadowCasters = 0;     ///< this frame
  int particles = 0;         ///< this frame
  int lights = 0;            ///< point and spot lights used by the last camera
  uint64_t meshUploads = 0;      ///< since start
  uint64_t textureUploads = 0;   ///< since start
  uint64_t framesRendered = 0;
};

struct RenderOptions {
  int msaaSamples = 8;  ///< most MSAA samples; the quality level picks up to this. 1: never (tests)
};

class RenderSystem : public System {
 public:
  explicit RenderSystem(RenderOptions options = {});
  ~RenderSystem() override;

  /// Adds a render system to the runtime (culling only until CreateDevice).
  static RenderSystem& Install(Runtime& runtime, RenderOptions options = {});
  /// The current runtime's render system, or null.
  static RenderSystem* Get();

  /// Makes the GPU side with an offscreen target of width × height; needs a current GL context.
  /// False with `error` when a shader or target cannot be made.
  bool CreateDevice(int width, int height, std::string& error);
  bool hasDevice() const;
  void Resize(int width, int height);
  int width() const;
  int height() const;

  void Render() override;
  /// While off, Render() only culls (the visibility flags stay right) and draws nothing: headless runs
  /// draw just the frame they keep.
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  void EndOfFrame() override;

  /// The last frame, RGBA8, rows from the top. False without a device.
  bool ReadPixels(std::vector<uint8_t>& rgba) const;
  /// Writes the last frame as PNG (folders made as needed). False with `error` on failure.
  bool SaveScreenshot(const std::string& path, std::string& error) const;
  /// Copies the last frame to the window's framebuffer, scaled to its size.
  void Present(int windowWidth, int windowHeight);

  const RenderStats& stats() const { return stats_; }

  /// Adds something drawn after the scene (see RenderOverlay.h); an overlay is added once.
  void AddOverlay(RenderOverlay& overlay);
  void RemoveOverlay(RenderOverlay& overlay);

 private:
  struct Device;
  void Cull();
  RenderOptions options_;
  std::unique_ptr<Device> device_;
  RenderStats stats_;
  std::vector<RenderOverlay*> overlays_;
  bool drawing_ = true;
};

}  // namespace engine
