#pragma once
// The root of a user-interface tree. A screen-space canvas covers the screen: it sits at the centre of
// the screen in pixels, scaled by its scale factor (CanvasScaler), so that its children lay out in
// layout units and their world positions are screen pixels (origin bottom-left). A world-space canvas
// is an ordinary object in the scene: its RectTransform's sizeDelta is its size in its own units, its
// Transform places and scales it (0.01 makes 100 units one metre), and it is drawn by every camera
// that sees its layer, depth-tested against the scene. `faceCamera` turns it toward the main camera
// each frame (labels in the world).
//
// Drawing order: world-space canvases inside each camera after the scene, then screen-space canvases
// over everything by increasing sortingOrder (scene order breaks ties); within a canvas, depth first
// in sibling order, so later siblings and children draw over earlier ones. A Canvas below another
// canvas is part of that canvas (nested canvases are not separate roots).

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Camera;
}

namespace engine::ui {

enum class CanvasRenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas final : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;     ///< screen-space canvases draw and take pointers in this order (higher on top)
  bool faceCamera = false;  ///< world space: keep facing the main camera
  Ref<Camera> worldCamera;  ///< world space: the camera that pointers are cast from (null: the main camera)

  bool isScreenSpace() const { return renderMode == CanvasRenderMode::ScreenSpaceOverlay; }
  /// No enabled Canvas above this one.
  bool isRootCanvas() const;
  /// The outermost enabled canvas at or above this one.
  const Canvas* rootCanvas() const;
  /// Screen pixels per layout unit: from the CanvasScaler on this object (1 without one). World-space
  /// canvases report 1.
  float scaleFactor() const;
  /// The camera pointers are cast from for a world-space canvas (null for screen space or no camera).
  Camera* eventCamera() const;

  /// Places a root screen-space canvas over the screen (and turns a facing world-space one to the
  /// camera). Done by the UI system every frame and by every layout read below a root canvas.
  void ApplyRootPose() const;

  void Awake() override;
  void OnEnable() override;
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Canvas>& f);
};

/// The canvas an element belongs to (the root canvas above it), or null.
const Canvas* CanvasOf(const GameObject& element);

}  // namespace engine::ui
