#pragma once
// An axis-aligned rectangle: position of its lower-left corner and its size (y up, as screen and
// layout coordinates are). A negative size is kept as given; Contains() works on the normalised box.

#include <algorithm>

#include "engine/math/Math.h"

namespace engine {

struct Rect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  Rect(const Vector2& position, const Vector2& size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static Rect MinMax(const Vector2& min, const Vector2& max) { return Rect(min, max - min); }

  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }

  /// Inside or on the edge.
  bool Contains(const Vector2& p) const {
    float x0 = std::min(x, x + width), x1 = std::max(x, x + width);
    float y0 = std::min(y, y + height), y1 = std::max(y, y + height);
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
  }
  bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
