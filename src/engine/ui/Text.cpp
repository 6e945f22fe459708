/*
 * Turns a UTF-8 string into positioned glyph quads. Decode makes code points, Fit chooses a size,
 * MakeLayout breaks the text into lines measured in ems, and PopulateMesh places those lines in
 * the rect and adds one quad per drawable glyph. Line ranges index the decoded code points, not
 * the bytes of the string, so a layout has meaning only beside the string it was made from. The
 * preferred sizes bypass Fit and measure unwrapped at fontSize. Layouts are not cached: each query
 * decodes and measures again.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

template <>
struct engine::EnumNames<engine::ui::HorizontalWrapMode> {
  static constexpr std::pair<engine::ui::HorizontalWrapMode, const char*> values[] = {
      {engine::ui::HorizontalWrapMode::Wrap, "Wrap"}, {engine::ui::HorizontalWrapMode::Overflow, "Overflow"}};
};
template <>
struct engine::EnumNames<engine::ui::VerticalWrapMode> {
  static constexpr std::pair<engine::ui::VerticalWrapMode, const char*> values[] = {
      {engine::ui::VerticalWrapMode::Truncate, "Truncate"}, {engine::ui::VerticalWrapMode::Overflow, "Overflow"}};
};

namespace engine::ui {

namespace {

/// UTF-8 to code points; a malformed sequence becomes U+FFFD, one per bad byte.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The lead byte's high bits give the number of continuation bytes: 110 means 1, 1110 means 2,
    // 11110 means 3. Anything else, such as a stray continuation byte, gives 0 and is handled as
    // malformed.
    size_t n = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
    // The mask keeps the payload bits of the lead byte. For C3 A9, n is 1, C3 & 1F is 3, and (3 <<
    // 6) | 29 gives U+00E9.
    char32_t cp = c & (0x3Fu >> n);
    bool ok = n > 0 && i + n < s.size();
    for (size_t k = 1; ok && k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      ok = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skipping a single byte lets decoding resume at the next one, so C3 41 yields U+FFFD and
      // then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

}  // namespace

void Text::Reflect(Fields<Text>& f) {
  f.Inherit<Graphic>();
  f("text", &Text::text)("font", &Text::font)("fontSize", &Text::fontSize)("alignment", &Text::alignment)(
      "lineSpacing", &Text::lineSpacing)("horizontalOverflow", &Text::horizontalOverflow)(
      "verticalOverflow", &Text::verticalOverflow)("resizeTextForBestFit", &Text::resizeTextForBestFit)(
      "resizeTextMinSize", &Text::resizeTextMinSize)("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

Font* Text::activeFont() const {
  if (font) return font.get();
  // Font::Default() runs once, when a Text without a font first needs it; the static pointer then
  // keeps that font alive.
  static std::shared_ptr<Font> fallback = Font::Default();
  return fallback.get();
}

std::shared_ptr<Texture> Text::mainTexture() const {
  Font* f = activeFont();
  return f ? f->atlas() : nullptr;
}

Text::Layout Text::MakeLayout(const std::u32string& cps, float size, bool wrap, float maxWidth, float maxHeight) const {
  Layout out;
  out.size = size;
  Font* f = activeFont();
  if (!f || size <= 0.f) return out;
  // Advances are in ems, so the limit is converted once instead of scaling each glyph: 200 units
  // at size 20 is 10 ems.
  const float limit = maxWidth / size;  // ems
  // Kerning with the following character is counted in the advance, except before a newline, where
  // the two never stand side by side.
  auto advance = [&](size_t i) {
    float a = f->GetGlyph(cps[i]).advance;
    if (i + 1 < cps.size() && cps[i + 1] != U'\n') a += f->Kerning(cps[i], cps[i + 1]);
    return a;
  };
  size_t start = 0;
  // The <= gives an empty string one empty line and a trailing newline a last empty one: "a\n"
  // yields [0,1) and [2,2). So there is at least one line below, and size() - 1 cannot wrap
  // around.
  while (start <= cps.size()) {
    size_t end = start;
    while (end < cps.size() && cps[end] != U'\n') ++end;
    // One paragraph [start, end): break it into lines.
    size_t lineStart = start;
    float width = 0.f;
    size_t lastSpace = std::string::npos;
    float widthAtSpace = 0.f;
    for (size_t i = start; i < end; ++i) {
      float a = advance(i);
      // Requiring i > lineStart puts at least one glyph on every wrapped line; otherwise a very
      // narrow rect would break at the same place forever.
      if (wrap && width + a > limit + 1e-4f && i > lineStart) {
        // Break at the last space and measure the carried word again from its first character.
        // With advances of 1 em and a limit of 4, "aa bb" overflows at index 4, giving [0,2) of
        // width 2 and then [3,5).
        if (lastSpace != std::string::npos && lastSpace > lineStart) {
          out.lines.push_back({lineStart, lastSpace, widthAtSpace});
          lineStart = lastSpace + 1;
          i = lineStart;
          width = 0.f;
          lastSpace = std::string::npos;
          if (i >= end) break;
          a = advance(i);
        } else {
          out.lines.push_back({lineStart, i, width});
          lineStart = i;
          width = 0.f;
          lastSpace = std::string::npos;
          out.fits = false;  // a word had to break: best fit tries smaller
        }
      }
      // Recorded before the space's own advance is added, so a line broken here does not include
      // it.
      if (cps[i] == U' ') {
        lastSpace = i;
        widthAtSpace = width;
      }
      width += a;
    }
    if (wrap && width > limit + 1e-4f) out.fits = false;  // a single glyph wider than the rect
    out.lines.push_back({lineStart, end, width});
    if (end >= cps.size()) break;
    start = end + 1;
  }
  // Trailing spaces do not count toward a line's width (they would push centred text off centre).
  for (auto& l : out.lines) {
    while (l.end > l.begin && cps[l.end - 1] == U' ') {
      l.width -= f->GetGlyph(U' ').advance;
      --l.end;
    }
    if (!wrap && l.width * size > maxWidth + 1e-3f) out.fits = false;
  }
  // The first line takes ascent minus descent and each further one a full step: 3 lines with 12
  // and 14 need 12 + 2 × 14 = 40.
  const float blockLine = f->lineHeight() * lineSpacing * size;
  const float firstLine = (f->ascent() - f->descent()) * size;
  if (firstLine + blockLine * static_cast<float>(out.lines.size() - 1) > maxHeight + 1e-3f) out.fits = false;
  return out;
}

Text::Layout Text::Fit(const std::u32string& cps) const {
  Rect r = const_cast<Text*>(this)->rectTransform().rect();
  bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  if (!resizeTextForBestFit) return MakeLayout(cps, fontSize, wrap, r.width, r.height);
  // The bounds are rounded inwards to whole sizes, 10.5 to 20.7 becoming 11 to 20, and hi is never
  // below lo.
  int lo = static_cast<int>(std::ceil(std::max(1.f, resizeTextMinSize)));
  int hi = static_cast<int>(std::floor(std::max(static_cast<float>(lo), resizeTextMaxSize)));
  // Laid out first so there is a result to return even when no size fits.
  Layout best = MakeLayout(cps, static_cast<float>(lo), wrap, r.width, r.height);
  while (lo < hi) {
    // Rounding up guarantees progress: with lo 10 and hi 11, mid is 11, whereas rounding down
    // would give 10 again and loop. The search relies on smaller sizes fitting whenever a larger
    // one does.
    int mid = (lo + hi + 1) / 2;
    Layout l = MakeLayout(cps, static_cast<float>(mid), wrap, r.width, r.height);
    if (l.fits) {
      best = std::move(l);
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

float Text::fittedFontSize() const { return Fit(Decode(text)).size; }

float Text::preferredWidth() const {
  // The huge bounds leave explicit newlines as the only line breaks; widths come back in ems and
  // are scaled at the end.
  auto l = MakeLayout(Decode(text), fontSize, false, 1e30f, 1e30f);
  float w = 0.f;
  for (const auto& line : l.lines) w = std::max(w, line.width);
  return w * fontSize;
}

float Text::preferredHeight() const {
  Font* f = activeFont();
  if (!f) return 0.f;
  auto l = MakeLayout(Decode(text), fontSize, false, 1e30f, 1e30f);
  return ((f->ascent() - f->descent()) + f->lineHeight() * lineSpacing * static_cast<float>(l.lines.size() - 1)) * fontSize;
}

int Text::visibleLineCount() const {
  Font* f = activeFont();
  if (!f || text.empty()) return 0;
  auto cps = Decode(text);
  Layout l = Fit(cps);
  if (verticalOverflow == VerticalWrapMode::Overflow) return static_cast<int>(l.lines.size());
  Rect r = rectTransform().rect();
  const float step = f->lineHeight() * lineSpacing * l.size, first = (f->ascent() - f->descent()) * l.size;
  int n = 0;
  // Same height test as the truncation in PopulateMesh; change both together or the count stops
  // matching what is drawn.
  for (size_t i = 0; i < l.lines.size(); ++i)
    if (first + step * static_cast<float>(i) <= r.height + 1e-3f) ++n;
  return n;
}

void Text::PopulateMesh(UIMesh& mesh) const {
  Font* f = activeFont();
  if (!f || text.empty()) return;
  const std::u32string cps = Decode(text);
  Layout layout = Fit(cps);
  const float size = layout.size;
  if (size <= 0.f) return;
  Rect r = rectTransform().rect();
  const float step = f->lineHeight() * lineSpacing * size;
  const float first = (f->ascent() - f->descent()) * size;
  size_t count = layout.lines.size();
  if (verticalOverflow == VerticalWrapMode::Truncate) {
    size_t n = 0;
    while (n < count && first + step * static_cast<float>(n) <= r.height + 1e-3f) ++n;
    count = n;
  }
  if (count == 0) return;
  // Uses the lines kept after truncation, so alignment places what is actually drawn.
  const float blockHeight = first + step * static_cast<float>(count - 1);
  int a = static_cast<int>(alignment);
  // Depends on the declaration order of TextAnchor: MiddleRight is 5, giving column 2 and row 1.
  // Reordering the enum would break this.
  int column = a % 3, row = a / 3;  // 0 upper/left, 1 middle/centre, 2 lower/right
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + blockHeight * 0.5f : r.yMin() + blockHeight;
  const float distancePerUnit = Font::distanceUnitsPerEm() / size;

  for (size_t li = 0; li < count; ++li) {
    const Line& line = layout.lines[li];
    float w = line.width * size;
    float x = column == 0 ? r.xMin() : column == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
    float baseline = top - f->ascent() * size - step * static_cast<float>(li);
    for (size_t i = line.begin; i < line.end; ++i) {
      const Font::Glyph& g = f->GetGlyph(cps[i]);
      if (g.drawable) {
        Vector2 p0 = Vector2(x, baseline) + g.min * size, p1 = Vector2(x, baseline) + g.max * size;
        UIMesh::Vertex v;
        v.color = color;
        v.params = Vector4(1.f, 0.f, distancePerUnit, 0.f);
        UIMesh::Vertex bl = v, tl = v, tr = v, br = v;
        // The texture's v runs opposite to y here, so the bottom corners take uvMax.y and the top
        // ones uvMin.y.
        bl.position = Vector3(p0.x, p0.y, 0.f), bl.uv = Vector2(g.uvMin.x, g.uvMax.y);
        tl.position = Vector3(p0.x, p1.y, 0.f), tl.uv = g.uvMin;
        tr.position = Vector3(p1.x, p1.y, 0.f), tr.uv = Vector2(g.uvMax.x, g.uvMin.y);
        br.position = Vector3(p1.x, p0.y, 0.f), br.uv = g.uvMax;
        mesh.AddQuad(bl, tl, tr, br);
      }
      // Glyphs that are not drawable still move the pen.
      x += g.advance * size;
      if (i + 1 < line.end) x += f->Kerning(cps[i], cps[i + 1]) * size;
    }
  }
}

}  // namespace engine::ui
