#pragma once
// A picture in a rectangle: a texture ("sprite": a PNG through the texture loader, or a generated
// texture) tinted by `color`, or a plain coloured rectangle without one.
//
// Types ("imageType" in data, since "type" names the component): Simple stretches the sprite over the rect (preserveAspect fits it inside, centred on the
// pivot); Sliced keeps `border` texels at each edge unstretched (nine-slice: panels with rounded
// corners), the border shrinking evenly when the rect is smaller than it; Filled shows the part
// `fillAmount` (0..1) of the sprite: Horizontal from the left (origin 0) or right (1), Vertical from
// the bottom (0) or top (1), Radial360 sweeping around the centre from the bottom (origin 0), right
// (1), top (2) or left (3), clockwise or not. The radial sweep is measured in the unit square of the
// sprite, as gauges are drawn.

#include <memory>

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::shared_ptr<Texture> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1.f;     ///< 0..1
  bool fillClockwise = true;  ///< Radial360
  int fillOrigin = 0;         ///< see above
  /// Sliced: texels kept unstretched at the left, bottom, right and top edges.
  Vector4 border{0.f};
  /// Sliced: texels per layout unit of the border (2 draws a 40-texel corner 20 units wide).
  float pixelsPerUnitMultiplier = 1.f;
  bool fillCenter = true;  ///< Sliced: draw the middle part

  /// Sizes the rect to the sprite's texel size.
  void SetNativeSize();

  std::shared_ptr<Texture> mainTexture() const override { return sprite; }
  void PopulateMesh(UIMesh& mesh) const override;
  static void Reflect(Fields<Image>& f);

 private:
  void Simple(UIMesh& mesh, Rect r) const;
  void Sliced(UIMesh& mesh, Rect r) const;
  void Filled(UIMesh& mesh, Rect r) const;
};

}  // namespace engine::ui
