#pragma once
// A TrueType font for user-interface text, with a signed-distance-field glyph atlas built on demand.
//
// Glyphs are baked once at kBakeEm pixels per em (stb_truetype's analytic distance fields) into one
// 1024 × 1024 atlas and drawn at any size with a distance threshold, so text stays sharp at every
// canvas scale and zoom, and outlines come from the same field. The stored distance is 0.5 on the
// outline of a glyph and falls by distanceUnitsPerEm() per em outward (clamped at kPadding pixels of
// the bake, about 0.19 em). All metrics are in ems (multiply by the font size).
//
// Fonts are named in data ("DejaVuSans", "DejaVuSans-Bold"): assets/fonts.json maps names to files,
// looked up in assets/fonts/ and then in the system font folder of fonts-dejavu-core
// (/usr/share/fonts/truetype/dejavu, or $CRUMPLE_FONT_DIR). A loaded file is shared by every runtime
// of the process while it is in use. A code point the font lacks draws the font's missing-glyph box
// (logged once).

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Math.h"

namespace engine {
class Assets;
class Texture;
}  // namespace engine

namespace engine::ui {

class Font final : public Asset {
 public:
  static constexpr float kBakeEm = 42.f;  ///< atlas pixels per em
  static constexpr int kPadding = 8;      ///< distance-field margin around each glyph, atlas pixels
  static constexpr int kAtlasSize = 1024;

  struct Glyph {
    bool drawable = false;      ///< has ink (a space has none)
    float advance = 0.f;        ///< ems
    Vector2 min{0.f}, max{0.f};  ///< quad relative to the pen on the baseline, ems, y up (padding included)
    Vector2 uvMin{0.f}, uvMax{0.f};  ///< atlas coordinates, v from the top row (uvMin at the quad's top-left)
  };

  ~Font() override;

  /// Reads a font file (shared with other users of the same file). Null with `error` on failure.
  static std::shared_ptr<Font> LoadFile(const std::string& path, std::string& error);
  /// The default UI font, DejaVu Sans from the system font folder (null, logged once, when missing).
  static std::shared_ptr<Font> Default();
  /// The folder searched after assets/fonts/.
  static std::string SystemFontDirectory();
  /// Asset loader for data: a font name (see above). Registered by RegisterEngineTypes.
  static std::shared_ptr<Asset> LoadAsset(const nlohmann::json& desc, Assets& assets, std::string& error);

  /// The glyph of a code point, baked into the atlas on first use.
  const Glyph& GetGlyph(char32_t codePoint);
  bool HasGlyph(char32_t codePoint) const;
  /// Extra advance between two code points, ems (usually ≤ 0).
  float Kerning(char32_t left, char32_t right) const;
  float ascent() const;   ///< ems above the baseline
  float descent() const;  ///< ems below the baseline (negative)
  float lineGap() const;  ///< ems
  /// Baseline to baseline at line spacing 1, ems.
  float lineHeight() const { return ascent() - descent() + lineGap(); }
  /// How much the stored distance changes over one em.
  static float distanceUnitsPerEm();

  const std::shared_ptr<Texture>& atlas() const;
  /// Glyphs that no longer fit in the atlas (drawn as nothing; logged once).
  bool atlasFull() const;
  const std::string& fileName() const;

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::ui
