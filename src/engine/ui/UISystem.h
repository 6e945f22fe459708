#pragma once
// The user-interface engine service: keeps the layout of every canvas in step with the screen, routes
// pointers (EventSystem), refreshes button transitions, and draws the canvases through the renderer's
// overlay hook (world-space canvases in each camera, screen-space ones over everything).
//
// Install it after the input system (it reads the frame's input sample in BeforeUpdate) and after the
// renderer, or call AttachRenderer later. Install also adds a TweenSystem when the runtime has none.
// Without a GPU device nothing is drawn, but layout and pointers work (gameplay tests).

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/RenderOverlay.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/UIMesh.h"

namespace engine::ui {

class Canvas;
class Graphic;
class RectMask;
class Selectable;
class UIRenderer;

/// The enabled masks above a graphic, outermost first.
using MaskStack = std::vector<const RectMask*>;

struct UIStats {
  int drawCalls = 0;  ///< last frame
  int graphics = 0;   ///< drawn last frame
  int vertices = 0;   ///< last frame
};

class UISystem : public System, public RenderOverlay {
 public:
  UISystem();
  ~UISystem() override;

  static UISystem& Install(Runtime& runtime);
  /// The current runtime's UI system, or null.
  static UISystem* Get();

  EventSystem& eventSystem() { return events_; }
  const EventSystem& eventSystem() const { return events_; }
  /// Canvases register themselves when enabled.
  void Register(Canvas& canvas);
  /// Live, enabled root canvases: screen-space ones by sortingOrder (then scene order), then
  /// world-space ones in scene order.
  std::vector<Canvas*> RootCanvases() const;
  Navigator& navigator() { return navigator_; }
  const Navigator& navigator() const { return navigator_; }
  /// Graphics of a canvas in draw order (live, enabled), with their draw index and the masks that
  /// clip them.
  void ForEachGraphic(const Canvas& canvas, const std::function<void(Graphic&, int, const MaskStack&)>& fn) const;
  /// Live, enabled selectables of every root canvas, in draw order (as of this frame's layout).
  const std::vector<Selectable*>& selectables() const { return selectables_; }
  /// Places root canvases over the screen and brings every element's Transform in line with its
  /// layout (done each frame before pointers are routed and before drawing).
  void UpdateLayout();
  /// Draws through this renderer's overlay hook (Install does it when a renderer is there).
  void AttachRenderer();

  void BeforeUpdate() override;
  void DrawInCamera(const Camera& camera, const Matrix4x4& viewProj) override;
  void DrawOverScreen(int width, int height) override;

  const UIStats& stats() const { return stats_; }

 private:
  void DrawCanvas(const Canvas& canvas, const Matrix4x4& toClip, bool depthTest);
  void BeginStats(uint64_t frame);  ///< stats count one frame's drawing (both overlay passes)
  bool EnsureRenderer();            ///< made on first draw; false once it failed
  void CollectSelectables();
  void DrawFocus(int width, int height);

  EventSystem events_;
  Navigator navigator_;
  std::vector<Selectable*> selectables_;
  UIMesh scratch_, clipScratch_;
  std::vector<Ref<Canvas>> canvases_;
  std::unique_ptr<UIRenderer> renderer_;
  bool rendererFailed_ = false;
  uint64_t layoutFrame_ = ~0ull;
  uint64_t statsFrame_ = ~0ull;
  UIStats stats_;
};

}  // namespace engine::ui
