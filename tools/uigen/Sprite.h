#pragma once
// A white sprite with an alpha channel, drawn from signed distance shapes (distances in pixels,
// negative inside) with one pixel of anti-aliasing, and glyphs of a TrueType font. Everything the
// UI tints is drawn white; the tint comes from the widget's colour.

#include <functional>
#include <string>
#include <vector>

namespace uigen {

struct P {
  float x = 0.f, y = 0.f;
};

/// Signed distance of a point to a shape, pixels (y down, as in the image).
using Shape = std::function<float(P)>;

class Sprite {
 public:
  Sprite(int width, int height) : w_(width), h_(height), a_(static_cast<size_t>(width) * static_cast<size_t>(height), 0.f) {}
  int width() const { return w_; }
  int height() const { return h_; }

  /// Adds the shape (union).
  void Fill(const Shape& s, float opacity = 1.f);
  /// Cuts the shape out.
  void Cut(const Shape& s);
  /// Alpha from a function of the pixel centre (gradients).
  void Paint(const std::function<float(P)>& alpha);
  /// Adds a string in a font, centred on (cx, cy), `size` pixels per em; `cut` removes it instead.
  bool Text(const std::string& fontFile, const std::string& utf8, float size, float cx, float cy, bool cut = false);
  /// Writes a PNG (white, with this alpha).
  bool Save(const std::string& path) const;

 private:
  int w_, h_;
  std::vector<float> a_;
};

// ---- shapes ----
Shape Circle(P c, float r);
Shape Ring(P c, float r, float thickness);
Shape RoundRect(P c, float halfW, float halfH, float radius);
Shape Segment(P a, P b, float halfWidth);
Shape Polygon(std::vector<P> points, float rounding = 0.f);
/// The part of `s` whose direction from `c` lies between two angles (degrees, counter-clockwise from
/// +x with y up, as the UI measures them).
Shape Sector(const Shape& s, P c, float fromDeg, float toDeg);
Shape Outline(const Shape& s, float thickness);

}  // namespace uigen
