/*
 * Turns a UTF-8 string into positioned glyph quads and feeds them to the UI mesh. LayoutText
 * decodes the string, has Arrange break and measure the lines (repeatedly when best fit searches
 * for a size), then aligns the block and places a quad for each code point. Sizes are measured at
 * the rasterised pixel size and scaled back to canvas units. Text wraps this engine with a cache:
 * PopulateMesh draws what Layout returns, and mainTexture relies on the pixel size that Layout
 * last stored.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace Platform {

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  // Most text here is Latin or presentation forms (three bytes each).
  out.reserve(text.size() * 3);
  for (char32_t c : text) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
      c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A malformed sequence costs one byte and gives one U+FFFD, then decoding resumes at the next
// byte, so the loop moves forward on bad input. The bytes E2 82 at the end of a string give two:
// the first is cut short, the second is a continuation byte with no lead.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      cp = b & 0x07;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) {  // cut short
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest value allowed for each count of extra bytes. It rejects overlong forms: C0 80
    // decodes to 0, below the 0x80 that a two-byte sequence must reach.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

namespace {

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0;
}

/// Direction marks and joiners the shaper may leave in: they take no room and draw nothing.
bool IsInvisible(char32_t c) {
  return (c < 0x20 && c != U'\t') || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

struct Line {
  std::vector<size_t> items;  // indices into the code points
  float width = 0.0f;         // without trailing spaces
};

// Measures at the pixel size used for rasterising, then converts to canvas units, so widths match
// the drawn glyphs. It holds the font by reference and must not outlive it.
struct Measure {
  const Font& font;
  int pixelSize;
  float unitsPerPixel;
  float Advance(char32_t c) const {
    if (IsInvisible(c))
      return 0.0f;
    if (c == U'\t')
      return font.Advance(U' ', pixelSize) * 4.0f * unitsPerPixel;
    return font.Advance(c, pixelSize) * unitsPerPixel;
  }
};

// Greedy wrapping. With advances of 10 and a width of 40, "ab cd" reaches 40 at the c; the d would
// make 50, so the line is cut after the space, the c moves down and the d joins it. The first
// line's width is 20, without its space. Empty text still gives one empty line, as does the end of
// a text that closes with a newline.
std::vector<Line> BreakLines(const std::u32string& cps, const Measure& m, float wrapWidth) {
  std::vector<Line> lines;
  Line current;
  float pen = 0.0f;
  std::ptrdiff_t lastSpace = -1;  // position in current.items
  // Trailing spaces stay in the line but not in its width, so they don't shift centred or
  // right-aligned text. The line is moved from, so it must be assigned anew before more items go
  // in.
  auto finish = [&](Line& line) {
    float w = 0.0f, trailing = 0.0f;
    for (size_t i : line.items) {
      const float a = m.Advance(cps[i]);
      w += a;
      trailing = IsSpace(cps[i]) ? trailing + a : 0.0f;
    }
    line.width = w - trailing;
    lines.push_back(std::move(line));
  };
  for (size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i];
    if (c == U'\n') {
      finish(current);
      current = Line{};
      pen = 0.0f;
      lastSpace = -1;
      continue;
    }
    const float advance = m.Advance(c);
    // A space never starts a new line and may hang past the edge. A glyph wider than the whole
    // width is accepted on an empty line, which avoids a blank line before it. The tolerance
    // absorbs rounding, and an infinite width never breaks here.
    if (!IsSpace(c) && pen + advance > wrapWidth + 1e-3f && !current.items.empty()) {
      Line next;
      if (lastSpace >= 0) {
        // Break after the last space; the word in progress moves down.
        next.items.assign(current.items.begin() + lastSpace + 1, current.items.end());
        current.items.resize(static_cast<size_t>(lastSpace) + 1);
      }
      finish(current);
      current = std::move(next);
      pen = 0.0f;
      for (size_t k : current.items)
        pen += m.Advance(cps[k]);
      lastSpace = -1;
    }
    current.items.push_back(i);
    pen += advance;
    if (IsSpace(c))
      lastSpace = static_cast<std::ptrdiff_t>(current.items.size()) - 1;
  }
  finish(current);
  return lines;
}

struct Block {
  std::vector<Line> lines;
  float lineHeight = 0.0f;  // with spacing
  float width = 0.0f;
  FontMetrics metrics;  // in canvas units
};

Block Arrange(const std::u32string& cps, const Font& font, int fontSize, float pixelScale,
              float lineSpacing, float wrapWidth) {
  const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * pixelScale)));
  // Uses the rounded pixel size: font size 14 at scale 1.3 gives 18.2, rasterised at 18, so k is
  // 14/18 and the text still measures as size 14.
  const float k = static_cast<float>(fontSize) / static_cast<float>(pixelSize);
  const Measure m{font, pixelSize, k};
  Block b;
  b.lines = BreakLines(cps, m, wrapWidth);
  const FontMetrics px = font.Metrics(pixelSize);
  b.metrics = {px.ascender * k, px.descender * k, px.lineHeight * k};
  b.lineHeight = b.metrics.lineHeight * lineSpacing;
  for (const Line& l : b.lines)
    b.width = std::max(b.width, l.width);
  return b;
}

bool Fits(const Block& b, const Rect& rect, bool wrap) {
  if (static_cast<float>(b.lines.size()) * b.lineHeight > rect.height + 1e-3f)
    return false;
  if (!wrap && b.width > rect.width + 1e-3f)
    return false;
  if (wrap) {
    // A single glyph wider than the rectangle still overflows.
    for (const Line& l : b.lines) {
      if (l.width > rect.width + 1e-3f)
        return false;
    }
  }
  return true;
}

}  // namespace

TextLayoutResult LayoutText(const std::string& utf8, const Rect& rect, const TextSettings& s) {
  TextLayoutResult result;
  if (s.font == nullptr)
    return result;
  const Font& font = *s.font;
  const std::u32string cps = DecodeUtf8(utf8);
  const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
  const float wrapWidth = wrap ? rect.width : std::numeric_limits<float>::infinity();
  const float pixelScale = s.pixelScale > 0.0f ? s.pixelScale : 1.0f;

  int size = std::max(1, s.fontSize);
  if (s.bestFit) {
    // The largest size that fits; the smallest when none does.
    int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(lo, s.maxSize);
    size = lo;
    // Binary search that assumes a smaller size fits whenever a larger one does. Between 10 and 40
    // it tries 25 first, then goes on in 26 to 40 if that fits or 10 to 24 if not; size keeps the
    // last one that fitted. The fontSize setting plays no part here.
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (Fits(Arrange(cps, font, mid, pixelScale, s.lineSpacing, wrapWidth), rect, wrap)) {
        size = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  Block block = Arrange(cps, font, size, pixelScale, s.lineSpacing, wrapWidth);
  result.fontSize = size;
  if (s.verticalOverflow == VerticalWrapMode::Truncate && block.lineHeight > 0.0f) {
    // Only whole lines are kept: a height of 50 with lines of 16 holds 3, and a height below one
    // line holds none.
    const auto fit = static_cast<size_t>(std::floor((rect.height + 1e-3f) / block.lineHeight));
    if (block.lines.size() > fit)
      block.lines.resize(fit);
  }
  // Measured again because the widest line may have been among those cut off.
  block.width = 0.0f;
  for (const Line& l : block.lines)
    block.width = std::max(block.width, l.width);
  result.lineCount = static_cast<int>(block.lines.size());
  result.width = block.width;
  result.height = static_cast<float>(block.lines.size()) * block.lineHeight;

  // Relies on the order of TextAnchor's values: MiddleRight is 5, which gives column 2 and row 1.
  const int column = static_cast<int>(s.alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(s.alignment) / 3;     // upper, middle, lower
  float top = rect.y + rect.height;
  if (row == 1)
    top = rect.y + rect.height * 0.5f + result.height * 0.5f;
  else if (row == 2)
    top = rect.y + result.height;
  // Each line box holds the font's ascent and descent centred in it.
  const float band = block.metrics.ascender - block.metrics.descender;
  // The y axis points up and the descender is negative. With ascender 12, descender -4 and line
  // height 20, the band is 16, half of the spare 4 goes above it, and the baseline lies 14 below
  // the top.
  const float firstBaseline = top - (block.lineHeight - band) * 0.5f - block.metrics.ascender;

  // Must round as Arrange does, or the glyphs would advance by other amounts than the widths used
  // to align the lines.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size * pixelScale)));
  const float k = static_cast<float>(size) / static_cast<float>(pixelSize);
  const Measure m{font, pixelSize, k};
  for (size_t li = 0; li < block.lines.size(); ++li) {
    const Line& line = block.lines[li];
    float x = rect.x;
    if (column == 1)
      x = rect.x + (rect.width - line.width) * 0.5f;
    else if (column == 2)
      x = rect.x + rect.width - line.width;
    const float baseline = firstBaseline - static_cast<float>(li) * block.lineHeight;
    for (size_t i : line.items) {
      const char32_t c = cps[i];
      TextGlyphQuad q;
      q.codepoint = c;
      q.line = static_cast<int>(li);
      q.pen = {x, baseline};
      // Blank glyphs keep this zero-area quad, which PopulateMesh skips, while their pen position
      // stays available.
      q.min = q.max = q.pen;
      if (!IsInvisible(c) && !IsSpace(c)) {
        const Glyph g = font.GetGlyph(c, pixelSize);
        q.face = g.face;
        if (g.atlasRect.z > 0 && g.atlasRect.w > 0) {
          // The vertical bearing is the glyph's top edge above the baseline, so taking away the
          // height in atlasRect.w gives the bottom edge.
          q.min = {x + g.bearing.x * k, baseline + (g.bearing.y - g.atlasRect.w) * k};
          q.max = q.min + glm::vec2(g.atlasRect.z, g.atlasRect.w) * k;
          // Atlas pixels for now; turned into uvs once every glyph is in (the atlas may grow).
          q.uvMin = {g.atlasRect.x, g.atlasRect.y};
          q.uvMax = {g.atlasRect.x + g.atlasRect.z, g.atlasRect.y + g.atlasRect.w};
        }
      } else if (IsSpace(c)) {
        q.face = font.FaceFor(c);
      }
      x += m.Advance(c);
      result.glyphs.push_back(q);
    }
  }
  const auto atlas = font.Atlas(pixelSize);
  const glm::vec2 atlasSize(atlas->width(), atlas->height());
  for (TextGlyphQuad& q : result.glyphs) {
    q.uvMin /= atlasSize;
    q.uvMax /= atlasSize;
  }
  return result;
}

// Ignores best fit and truncation: the plain font size is measured and the height counts the lines
// that LayoutText might cut off.
glm::vec2 MeasureText(const std::string& utf8, float width, const TextSettings& s) {
  if (s.font == nullptr)
    return glm::vec2(0.0f);
  const float wrapWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap
                              ? width
                              : std::numeric_limits<float>::infinity();
  const Block b = Arrange(DecodeUtf8(utf8), *s.font, std::max(1, s.fontSize),
                          s.pixelScale > 0.0f ? s.pixelScale : 1.0f, s.lineSpacing, wrapWidth);
  return {b.width, static_cast<float>(b.lines.size()) * b.lineHeight};
}

// ---- Text ------------------------------------------------------------------------------------

std::shared_ptr<const Font> Text::resolvedFont() const {
  if (font)
    return font;
  return Resources::Load<Font>("Fonts/Main");
}

float Text::PixelScale() const {
  const Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.0f;
}

// Leaves the font null. The caller sets it as a raw pointer and must hold the shared pointer for
// as long as the settings are in use.
TextSettings Text::Settings() const {
  TextSettings s;
  s.fontSize = fontSize;
  s.lineSpacing = lineSpacing;
  s.alignment = alignment;
  s.horizontalOverflow = horizontalOverflow;
  s.verticalOverflow = verticalOverflow;
  s.bestFit = resizeTextForBestFit;
  s.minSize = resizeTextMinSize;
  s.maxSize = resizeTextMaxSize;
  s.pixelScale = PixelScale();
  return s;
}

const TextLayoutResult& Text::Layout() {
  const RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect{};
  const auto f = resolvedFont();
  TextSettings s = Settings();
  s.font = f.get();
  // Everything the layout depends on besides the text, including the atlas generation (glyph
  // uvs move when another text grows the shared atlas). Built in place: a steady frame's
  // layouts allocate nothing.
  auto makeKey = [&]() {
    return std::array<double, 15>{r.x,
                                  r.y,
                                  r.width,
                                  r.height,
                                  s.pixelScale,
                                  lineSpacing,
                                  static_cast<double>(fontSize),
                                  static_cast<double>(alignment),
                                  static_cast<double>(horizontalOverflow),
                                  static_cast<double>(verticalOverflow),
                                  static_cast<double>(resizeTextForBestFit),
                                  static_cast<double>(resizeTextMinSize),
                                  static_cast<double>(resizeTextMaxSize),
                                  static_cast<double>(reinterpret_cast<uintptr_t>(f.get())),
                                  static_cast<double>(f ? f->AtlasGeneration(usedPixelSize_) : 0)};
  };
  if (!verticesDirty_ && cacheValid_ && text == cacheText_ && makeKey() == cacheKey_)
    return cached_;
  cached_ = LayoutText(text, r, s);
  usedPixelSize_ =
      std::max(1, static_cast<int>(std::lround(static_cast<float>(cached_.fontSize) *
                                               (s.pixelScale > 0.0f ? s.pixelScale : 1.0f))));
  cacheText_ = text;
  // Built after the layout, because laying out may grow the atlas and usedPixelSize_ selects which
  // generation is read. A key made earlier could hold an outdated generation and force another
  // layout next time.
  cacheKey_ = makeKey();
  cacheValid_ = true;
  return cached_;
}

std::shared_ptr<const Texture2D> Text::mainTexture() const {
  const auto f = resolvedFont();
  if (!f)
    return UiWhiteTexture();
  // The glyph uvs were scaled to the atlas of this pixel size, so the layout has to run before the
  // texture is matched with the mesh.
  return f->Atlas(usedPixelSize_);
}

void Text::PopulateMesh(UiMeshBuilder& mesh) {
  const TextLayoutResult& layout = Layout();
  const glm::u8vec4 c = ToBytes(color);
  for (const TextGlyphQuad& q : layout.glyphs) {
    if (q.max.x <= q.min.x || q.max.y <= q.min.y)
      continue;
    mesh.AddQuad(q.min, q.max, q.uvMin, q.uvMax, c);
  }
}

float Text::preferredWidth() const {
  const auto f = resolvedFont();
  if (!f)
    return 0.0f;
  TextSettings s = Settings();
  s.font = f.get();
  s.bestFit = false;
  // Overflow makes the wrap width infinite, so lines end only at newlines and the width of 0
  // passed below is not used.
  s.horizontalOverflow = HorizontalWrapMode::Overflow;
  return MeasureText(text, 0.0f, s).x;
}

float Text::preferredHeight() const {
  const auto f = resolvedFont();
  if (!f)
    return 0.0f;
  const RectTransform* rt = rectTransform();
  TextSettings s = Settings();
  s.font = f.get();
  s.bestFit = false;
  // Wraps at the rectangle's present width, so the width has to be settled before this height
  // means anything.
  return MeasureText(text, rt ? rt->rect().width : 0.0f, s).y;
}

}  // namespace Platform
