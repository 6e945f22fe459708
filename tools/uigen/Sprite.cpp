/*
 * Turns shape functions and font glyphs into the alpha values of a sprite and saves them as a
 * white PNG. The builders at the end return closures that give a signed distance and can be
 * nested; Fill and Cut evaluate them at pixel centres and turn the distance into coverage. The
 * drawing calls share one alpha buffer, stored row by row, so their order matters: a cut removes
 * what was drawn before it, and a later fill can cover the hole again.
 */
#include "Sprite.h"

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace uigen {

namespace {
float Coverage(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }
float Len(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }
constexpr float kPi = 3.14159265358979f;
}  // namespace

void Sprite::Fill(const Shape& s, float opacity) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float& a = a_[static_cast<size_t>(y * w_ + x)];
      // Taking the larger value instead of adding keeps overlapping shapes from building up beyond
      // their own opacity.
      a = std::max(a, Coverage(s({x + 0.5f, y + 0.5f})) * opacity);
    }
}

void Sprite::Cut(const Shape& s) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float& a = a_[static_cast<size_t>(y * w_ + x)];
      a = std::min(a, 1.f - Coverage(s({x + 0.5f, y + 0.5f})));
    }
}

void Sprite::Paint(const std::function<float(P)>& alpha) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float& a = a_[static_cast<size_t>(y * w_ + x)];
      a = std::max(a, std::clamp(alpha({x + 0.5f, y + 0.5f}), 0.f, 1.f));
    }
}

bool Sprite::Text(const std::string& fontFile, const std::string& utf8, float size, float cx, float cy, bool cut) {
  std::ifstream in(fontFile, std::ios::binary);
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) return false;
  float scale = stbtt_ScaleForMappingEmToPixels(&font, size);
  // Measure, then draw each glyph with 4 × 4 sub-samples of its bitmap box.
  float width = 0.f;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0, top = 1 << 20, bottom = -(1 << 20);
  for (unsigned char ch : utf8) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, ch, &adv, &lsb);
    stbtt_GetCodepointBitmapBox(&font, ch, scale, scale, &x0, &y0, &x1, &y1);
    top = std::min(top, y0);
    bottom = std::max(bottom, y1);
    width += static_cast<float>(adv) * scale;
  }
  // Box rows count down from the baseline, so ink above it is negative: top -30 and bottom 0 put
  // the baseline at cy + 15, which centres the ink.
  float penX = cx - width * 0.5f, baseY = cy - static_cast<float>(top + bottom) * 0.5f;
  for (unsigned char ch : utf8) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&font, ch, &adv, &lsb);
    // The fraction of the pen position goes into rasterising the glyph and the whole part into gx
    // and gy, so spacing is not rounded to whole pixels.
    float fx = penX - std::floor(penX), fy = baseY - std::floor(baseY);
    int bw = 0, bh = 0, ox = 0, oy = 0;
    unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(&font, scale, scale, fx, fy, ch, &bw, &bh, &ox, &oy);
    int gx = static_cast<int>(std::floor(penX)) + ox, gy = static_cast<int>(std::floor(baseY)) + oy;
    for (int y = 0; y < bh; ++y)
      for (int x = 0; x < bw; ++x) {
        int px = gx + x, py = gy + y;
        if (px < 0 || py < 0 || px >= w_ || py >= h_) continue;
        float c = static_cast<float>(bmp[y * bw + x]) / 255.f;
        float& a = a_[static_cast<size_t>(py * w_ + px)];
        a = cut ? std::min(a, 1.f - c) : std::max(a, c);
      }
    stbtt_FreeBitmap(bmp, nullptr);
    penX += static_cast<float>(adv) * scale;
  }
  return true;
}

bool Sprite::Save(const std::string& path) const {
  std::vector<uint8_t> px(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4);
  for (size_t i = 0; i < a_.size(); ++i) {
    px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 255;
    px[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a_[i], 0.f, 1.f) * 255.f));
  }
  return stbi_write_png(path.c_str(), w_, h_, 4, px.data(), w_ * 4) != 0;
}

Shape Circle(P c, float r) {
  return [=](P p) { return Len({p.x - c.x, p.y - c.y}) - r; };
}

Shape Ring(P c, float r, float t) {
  return [=](P p) { return std::abs(Len({p.x - c.x, p.y - c.y}) - r) - t * 0.5f; };
}

// hw and hh include the rounded corners, so r must not exceed the smaller of them.
Shape RoundRect(P c, float hw, float hh, float r) {
  return [=](P p) {
    float qx = std::abs(p.x - c.x) - hw + r, qy = std::abs(p.y - c.y) - hh + r;
    float outside = Len({std::max(qx, 0.f), std::max(qy, 0.f)});
    return outside + std::min(std::max(qx, qy), 0.f) - r;
  };
}

// h is the nearest point along the segment, clamped to its ends, which makes round caps reaching
// hw past a and b. The two must differ, as their squared distance is the divisor.
Shape Segment(P a, P b, float hw) {
  return [=](P p) {
    float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.f, 1.f);
    return Len({px - bx * h, py - by * h}) - hw;
  };
}

// Keeps the smallest squared distance to an edge and flips the sign at each edge crossed, so
// concave outlines and either winding work. The rounding moves the edge outward and enlarges the
// shape.
Shape Polygon(std::vector<P> v, float rounding) {
  return [v, rounding](P p) {
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float s = 1.f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      P e{v[j].x - v[i].x, v[j].y - v[i].y}, w{p.x - v[i].x, p.y - v[i].y};
      float h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.f, 1.f);
      P b{w.x - e.x * h, w.y - e.y * h};
      d = std::min(d, b.x * b.x + b.y * b.y);
      bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d) - rounding;
  };
}

Shape Sector(const Shape& s, P c, float fromDeg, float toDeg) {
  return [=](P p) {
    float ang = std::atan2(c.y - p.y, p.x - c.x) * 180.f / kPi;  // y up
    auto inside = [&](float a) {
      // Adding 720 before fmod keeps ranges across 0° positive: -40 to 40 spans 80, and 120 to 420
      // spans 300. A full 360 would become 0.
      float span = std::fmod(toDeg - fromDeg + 720.f, 360.f);
      float off = std::fmod(a - fromDeg + 720.f, 360.f);
      return off <= span;
    };
    float d = s(p);
    if (inside(ang)) return d;
    // Outside the angular range: push the distance out by how far the point is from the edge rays.
    float r = Len({p.x - c.x, p.y - c.y});
    float da = std::min(std::abs(std::fmod(ang - fromDeg + 540.f, 360.f) - 180.f), std::abs(std::fmod(ang - toDeg + 540.f, 360.f) - 180.f));
    // r · sin(da) is the distance to the nearer edge ray; from 90° on, the nearest point is c
    // itself, at distance r.
    return std::max(d, r * std::sin(std::min(da, 90.f) * kPi / 180.f));
  };
}

Shape Outline(const Shape& s, float t) {
  return [=](P p) { return std::abs(s(p)) - t * 0.5f; };
}

}  // namespace uigen
