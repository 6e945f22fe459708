/*
 * Loads TrueType files through stb_truetype and bakes their glyphs one at a time into a
 * distance-field atlas. LoadAsset turns a font name into a path and hands it to LoadFile, which
 * returns the live font of that file or parses a new one and prepares an empty atlas. GetGlyph
 * then fills the atlas and the glyph cache together on first request. Metrics leave here in ems
 * through unitScale, while baking works in atlas pixels through bakeScale.
 */
#include "engine/ui/Font.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine::ui {

namespace {
constexpr unsigned char kOnEdge = 128;
// One atlas pixel is 128 / 8 = 16 steps of the stored byte, so the value falls from 128 on the
// outline to 0 exactly kPadding pixels outside it.
constexpr float kDistScale = static_cast<float>(kOnEdge) / static_cast<float>(Font::kPadding);  // per atlas pixel, of 255

// Weak pointers let a font die with its last user. Its stale entry stays in the map, fails to
// lock, and is overwritten when the file is loaded again.
std::unordered_map<std::string, std::weak_ptr<Font>>& LiveFonts() {
  static std::unordered_map<std::string, std::weak_ptr<Font>> fonts;
  return fonts;
}
}  // namespace

// Must stay at one address once LoadFile has filled it: info keeps a pointer into data, and pack
// keeps pointers into nodes and into itself. Neither vector may be resized afterwards.
struct Font::Impl {
  std::string file;
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float unitScale = 0.f;  // font units -> ems
  float bakeScale = 0.f;  // font units -> atlas pixels
  float ascent = 0.f, descent = 0.f, lineGap = 0.f;
  std::unordered_map<char32_t, Glyph> glyphs;
  std::unordered_set<char32_t> reportedMissing;
  stbrp_context pack{};
  std::vector<stbrp_node> nodes;
  std::shared_ptr<Texture> atlas;
  bool full = false;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::string Font::SystemFontDirectory() {
  if (const char* env = std::getenv("CRUMPLE_FONT_DIR"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu";
}

std::shared_ptr<Font> Font::LoadFile(const std::string& path, std::string& error) {
  // The canonical path is the key, so different spellings of one path share a font.
  std::string key = std::filesystem::weakly_canonical(path).string();
  if (auto it = LiveFonts().find(key); it != LiveFonts().end())
    if (auto f = it->second.lock()) return f;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: font file not found", path);
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  Impl& m = *font->impl_;
  m.file = path;
  m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Finding the offset reads the four-byte file tag, so shorter files go straight to the error;
  // index 0 picks the first font of a collection.
  int offset = m.data.size() >= 4 ? stbtt_GetFontOffsetForIndex(m.data.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&m.info, m.data.data(), offset)) {
    error = fmt::format("{}: not a TrueType font", path);
    return nullptr;
  }
  m.unitScale = stbtt_ScaleForMappingEmToPixels(&m.info, 1.f);
  m.bakeScale = stbtt_ScaleForMappingEmToPixels(&m.info, kBakeEm);
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&m.info, &a, &d, &g);
  m.ascent = static_cast<float>(a) * m.unitScale;
  m.descent = static_cast<float>(d) * m.unitScale;
  m.lineGap = static_cast<float>(g) * m.unitScale;
  // With one node per atlas column, stb_rect_pack can place rectangles at single-pixel steps.
  m.nodes.resize(kAtlasSize);
  stbrp_init_target(&m.pack, kAtlasSize, kAtlasSize, m.nodes.data(), static_cast<int>(m.nodes.size()));
  m.atlas = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Color(1.f, 1.f, 1.f, 0.f));
  m.atlas->filterMode = FilterMode::Bilinear;
  m.atlas->wrapMode = TextureWrapMode::Clamp;
  m.atlas->setAssetPath(path + "#atlas");
  font->setAssetPath(path);
  // Registered only after every step has succeeded, so a failed load is tried afresh next time.
  LiveFonts()[key] = font;
  return font;
}

std::shared_ptr<Font> Font::Default() {
  // Runs once per process: the static pointer then keeps the font alive, and a failed load stays
  // null without another try.
  static std::shared_ptr<Font> font = [] {
    std::string error;
    auto f = LoadFile(SystemFontDirectory() + "/DejaVuSans.ttf", error);
    if (!f) Log::Error("the default UI font is missing (install fonts-dejavu-core): {}", error);
    return f;
  }();
  return font;
}

std::shared_ptr<Asset> Font::LoadAsset(const nlohmann::json& desc, Assets& assets, std::string& error) {
  if (!desc.is_string() || desc.get<std::string>().empty()) {
    error = fmt::format("a font is named by a string such as \"DejaVuSans-Bold\", not {}", desc.dump());
    return nullptr;
  }
  const std::string name = desc.get<std::string>();
  if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) {
    error = fmt::format("font \"{}\": fonts are named (see assets/fonts.json), not given as paths", name);
    return nullptr;
  }
  std::string file = name + ".ttf";
  nlohmann::json list;
  std::string listError;
  std::string listPath = assets.Resolve("fonts.json", listError);
  // When fonts.json exists it is binding and an unlisted name fails; without it the name plus .ttf
  // is used.
  if (!listPath.empty() && std::filesystem::exists(listPath)) {
    if (!assets.ReadJson("fonts.json", list, listError)) {
      error = fmt::format("font \"{}\": {}", name, listError);
      return nullptr;
    }
    if (!list.is_object() || !list.contains(name) || !list[name].is_string()) {
      error = fmt::format("font \"{}\" is not in fonts.json", name);
      return nullptr;
    }
    file = list[name].get<std::string>();
    if (file.find_first_of("/\\") != std::string::npos) {
      error = fmt::format("fonts.json: \"{}\": a font file is a plain file name", name);
      return nullptr;
    }
  }
  std::string e;
  std::string local = assets.Resolve("fonts/" + file, e);
  std::string path = !local.empty() && std::filesystem::exists(local) ? local : SystemFontDirectory() + "/" + file;
  if (!std::filesystem::exists(path)) {
    error = fmt::format("font \"{}\": {} is neither in assets/fonts nor in {}", name, file, SystemFontDirectory());
    return nullptr;
  }
  auto font = LoadFile(path, error);
  if (!font) error = fmt::format("font \"{}\": {}", name, error);
  return font;
}

bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

const Font::Glyph& Font::GetGlyph(char32_t cp) {
  Impl& m = *impl_;
  if (auto it = m.glyphs.find(cp); it != m.glyphs.end()) return it->second;
  // Inserted before anything can fail, so the early returns below leave a cached entry that is not
  // drawable but still has its advance. References handed out stay valid, since unordered_map does
  // not move its elements when it grows.
  Glyph& g = m.glyphs[cp];
  int index = stbtt_FindGlyphIndex(&m.info, static_cast<int>(cp));
  if (index == 0 && cp != U' ' && cp != U'\t' && m.reportedMissing.insert(cp).second)
    Log::Warning("{}: no glyph for U+{:04X}", std::filesystem::path(m.file).filename().string(), static_cast<uint32_t>(cp));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&m.info, index, &advance, &lsb);
  g.advance = static_cast<float>(advance) * m.unitScale;
  if (cp == U' ' || cp == U'\t' || stbtt_IsGlyphEmpty(&m.info, index)) return g;

  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&m.info, m.bakeScale, index, kPadding, kOnEdge, kDistScale, &w, &h, &xoff, &yoff);
  if (!sdf) return g;
  stbrp_rect r{};
  r.w = w + 1;  // a spare texel so bilinear lookups never reach the neighbour
  r.h = h + 1;
  // Once one glyph has failed to fit, full stops further packing attempts, even for smaller
  // glyphs.
  if (m.full || !stbrp_pack_rects(&m.pack, &r, 1) || !r.was_packed) {
    if (!m.full) Log::Warning("{}: the glyph atlas is full; further characters are not drawn", m.file);
    m.full = true;
    stbtt_FreeSDF(sdf, nullptr);
    return g;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      m.atlas->SetPixel(r.x + x, r.y + y, Color(1.f, 1.f, 1.f, static_cast<float>(sdf[y * w + x]) / 255.f));
  stbtt_FreeSDF(sdf, nullptr);
  const float inv = 1.f / kBakeEm, atlas = static_cast<float>(kAtlasSize);
  g.drawable = true;
  // yoff counts downward from the baseline to the bitmap's top row, hence the sign change. Ink 30
  // pixels high standing on the baseline gives yoff −38 and h 46, so y runs from −8/42 ≈ −0.19 to
  // 38/42 ≈ 0.90 em.
  g.min = Vector2(static_cast<float>(xoff), -static_cast<float>(yoff + h)) * inv;
  g.max = Vector2(static_cast<float>(xoff + w), -static_cast<float>(yoff)) * inv;
  g.uvMin = Vector2(static_cast<float>(r.x), static_cast<float>(r.y)) / atlas;
  // Uses w and h rather than r.w and r.h, which keeps the spare texel outside the quad.
  g.uvMax = Vector2(static_cast<float>(r.x + w), static_cast<float>(r.y + h)) / atlas;
  return g;
}

float Font::Kerning(char32_t left, char32_t right) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
         impl_->unitScale;
}

float Font::ascent() const { return impl_->ascent; }
float Font::descent() const { return impl_->descent; }
float Font::lineGap() const { return impl_->lineGap; }
float Font::distanceUnitsPerEm() { return kBakeEm * kDistScale / 255.f; }
const std::shared_ptr<Texture>& Font::atlas() const { return impl_->atlas; }
bool Font::atlasFull() const { return impl_->full; }
const std::string& Font::fileName() const { return impl_->file; }

}  // namespace engine::ui
