#pragma once
// Base of everything the UI draws (Image, Text): a colour, whether pointers hit it, and its geometry
// in local layout space. The final colour of a vertex is its colour × the graphic's cross-fade tint
// (what buttons use for their state colours, separate from `color`, so scripts and buttons never
// fight over it) with the alpha multiplied by the canvas groups above it.
//
// Hit test: a graphic with raycastTarget set is hit where its rect contains the pointer, whatever
// its alpha, unless a canvas group above it has blocksRaycasts off.

#include <memory>

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIMesh.h"

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace engine::ui {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  /// The element's RectTransform (added at wake-up when the object has none).
  RectTransform& rectTransform() const;
  /// The root canvas above this graphic, or null (then it is not drawn).
  const Canvas* canvas() const;

  /// Texture the geometry samples; null draws white.
  virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
  /// Geometry in local layout space with the graphic's own colour.
  virtual void PopulateMesh(UIMesh& mesh) const = 0;
  /// Distance-field text geometry (drawn with the glyph shader path).
  virtual bool usesDistanceField() const { return false; }
  /// PopulateMesh, then the mesh effects on the object (Shadow, Outline) in component order, then the
  /// tint and `groupAlpha` applied.
  void BuildMesh(UIMesh& mesh, float groupAlpha) const;

  /// Fades the tint to `target` over `duration` seconds (0: at once), in real or game time.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  /// The tint now.
  Color tint() const;

  /// Pointer hit test at a screen point (`camera` null for screen-space canvases).
  virtual bool Raycast(const Vector2& screenPoint, const Camera* camera) const;

  void Awake() override;
  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Graphic>& f);

 private:
  Color tintFrom_ = Color::white();
  Color tintTo_ = Color::white();
  double tintStart_ = 0.0;
  float tintDuration_ = 0.f;
  bool tintUnscaled_ = true;
};

}  // namespace engine::ui
