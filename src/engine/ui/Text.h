#pragma once
// A block of text in a rectangle: UTF-8, '\n' for new lines, word wrap, nine alignments, line
// spacing, best fit, and distance-field glyphs (sharp at any scale; Outline and Shadow components
// give it an outline and a drop shadow).
//
// Layout: fontSize is the em size in layout units. Lines are laid out from the top of the block; the
// first baseline lies `ascent` below it and each further line lineHeight × lineSpacing lower. The
// block (ascent − descent + the further lines) is placed in the rect by the vertical alignment,
// each line by the horizontal one. With horizontalOverflow Wrap, lines break at spaces to fit the
// rect's width (a word wider than the rect breaks between characters). With verticalOverflow
// Truncate, lines that do not fit entirely below the top are dropped. Best fit picks the largest
// whole size in [resizeTextMinSize, resizeTextMaxSize] at which everything fits (the minimum when
// nothing fits).

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine::ui {

class Font;

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  std::shared_ptr<Font> font;  ///< null: DejaVu Sans
  float fontSize = 14.f;       ///< em size, layout units
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.f;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  float resizeTextMinSize = 10.f;
  float resizeTextMaxSize = 40.f;

  /// The font drawn with (the default font when none is set).
  Font* activeFont() const;
  /// The size the text is drawn at (differs from fontSize with best fit).
  float fittedFontSize() const;
  /// Width and height the text needs unwrapped at fontSize, layout units.
  float preferredWidth() const;
  float preferredHeight() const;
  /// Lines drawn after wrapping and truncation (for tests and layout).
  int visibleLineCount() const;

  std::shared_ptr<Texture> mainTexture() const override;
  void PopulateMesh(UIMesh& mesh) const override;
  bool usesDistanceField() const override { return true; }
  static void Reflect(Fields<Text>& f);

 private:
  struct Line {
    size_t begin = 0, end = 0;  // code point range
    float width = 0.f;          // ems
  };
  struct Layout {
    std::vector<Line> lines;
    float size = 0.f;
    bool fits = true;
  };
  Layout MakeLayout(const std::u32string& cps, float size, bool wrap, float maxWidth, float maxHeight) const;
  Layout Fit(const std::u32string& cps) const;
};

}  // namespace engine::ui
