// A string drawn with a font asset in a rectangle: alignment, line spacing, wrapping at the
// rectangle's width, truncation at its height and best fit between two sizes. Strings arrive
// shaped and in display order (right-to-left text is reordered by the game's shaper), so glyphs
// are laid left to right as given. Glyphs are rasterised at the canvas's pixel scale so text
// stays sharp on every screen.
#pragma once

#include <array>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ILayout.h"

namespace Platform {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

/// One laid-out glyph, in the rectangle's local space.
struct TextGlyphQuad {
  char32_t codepoint = 0;
  int face = -1;
  int line = 0;
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 uvMin{0.0f}, uvMax{0.0f};
  /// The pen position on the baseline where the glyph starts (also for blank glyphs).
  glm::vec2 pen{0.0f};
};

struct TextLayoutResult {
  /// The font size used (best fit may pick a smaller one).
  int fontSize = 0;
  int lineCount = 0;
  /// Widest line and total height, in canvas units.
  float width = 0.0f;
  float height = 0.0f;
  /// Every glyph that is drawn, blank ones included, in string order.
  std::vector<TextGlyphQuad> glyphs;
};

/// How LayoutText lays a string out (the Text component's settings).
struct TextSettings {
  const Font* font = nullptr;
  int fontSize = 14;
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;
  /// Screen pixels per canvas unit; glyphs are rasterised at fontSize × this.
  float pixelScale = 1.0f;
};

class Text : public Graphic, public ILayoutElement {
 public:
  /// UTF-8.
  std::string text;
  /// A font asset ("Fonts/Main"); none uses Fonts/Main.
  std::shared_ptr<const Font> font;
  int fontSize = 14;
  /// Multiplies the font's line height.
  float lineSpacing = 1.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  /// Picks the largest size between min and max at which the text fits the rectangle.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  KEL_FIELDS_DERIVED(Graphic, text, font, fontSize, lineSpacing, alignment, horizontalOverflow,
                     verticalOverflow, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize)

  std::string TypeName() const override { return "Text"; }
  /// Replaces the text and redraws it when it changed.
  void SetText(const std::string& value) {
    if (value == text)
      return;
    text = value;
    SetVerticesDirty();
  }
  std::shared_ptr<const Texture2D> mainTexture() const override;
  void PopulateMesh(UiMeshBuilder& mesh) override;

  /// The font that draws (the field, or Fonts/Main).
  std::shared_ptr<const Font> resolvedFont() const;
  /// The layout for the current rectangle and settings (cached until something changes).
  const TextLayoutResult& Layout();
  /// The size the last layout used.
  int cachedFontSize() { return Layout().fontSize; }

  /// Unwrapped width of the longest line, and height when wrapped at the current width.
  float preferredWidth() const override;
  float preferredHeight() const override;

 private:
  float PixelScale() const;
  TextSettings Settings() const;
  TextLayoutResult cached_;
  // What the cached layout was made from: the text, and every number it depends on.
  std::string cacheText_;
  std::array<double, 15> cacheKey_{};
  bool cacheValid_ = false;
  int usedPixelSize_ = 1;
};

/// Lays text out in a rectangle (the Text component's engine, usable alone).
TextLayoutResult LayoutText(const std::string& utf8, const Rect& rect, const TextSettings& s);
/// Width and height of text wrapped at `width` (when wrapping), without drawing it.
glm::vec2 MeasureText(const std::string& utf8, float width, const TextSettings& s);
/// Code points of UTF-8 text; bad bytes read as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
/// UTF-8 of code points; surrogates and values past U+10FFFF are written as U+FFFD.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace Platform
