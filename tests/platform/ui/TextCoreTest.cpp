// Text layout with real fonts: wrapping, alignment, best fit, right-to-left strings, fallback
// fonts, broken font assets, the glyph atlas, and texts drawn by a canvas.
#include <fstream>

#include "UiCoreFixture.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

using Platform::Font;
using Platform::LayoutText;
using Platform::Rect;
using Platform::TextAnchor;
using Platform::TextLayoutResult;
using Platform::TextSettings;

namespace {

// Absolute paths: these tests need both fonts installed in exactly these places.
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf";

// Default settings apart from the font. The pointer is borrowed, so the caller's shared_ptr has to
// stay alive while the settings are in use.
TextSettings WithFont(const Font* font) {
  TextSettings s;
  s.font = font;
  return s;
}

// Loads the two fonts afresh for each test. Most tests hand a string and a box straight to
// LayoutText and read the glyph quads it returns, with no canvas involved; Width() supplies box
// sizes that fit a chosen string, so that no font measurement is written into the tests. Tests
// about bad assets call Listen() and then read the messages with Logged().
class TextCoreTest : public KelTest::UiCoreFixture {
 protected:
  // The order fixes the face numbers used below: 0 is the bold font, asked first, and 1 is the
  // Arabic fallback.
  TextCoreTest() : font_(Font::FromFiles("Test", {kBold, kArabic})) {}

  TextSettings Settings(int size = 20) const {
    TextSettings s;
    s.font = font_.get();
    s.fontSize = size;
    return s;
  }
  // With horizontal overflow on, the width limit of 0 does not wrap anything, so this is the
  // natural width of the text on one line.
  float Width(const std::string& text, int size = 20) const {
    TextSettings s = Settings(size);
    s.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
    return Platform::MeasureText(text, 0, s).x;
  }
  /// The glyphs of one line, in string order.
  static std::vector<Platform::TextGlyphQuad> Line(const TextLayoutResult& r, int line) {
    // Lines count from 0. The quads are copied, so the result stays usable after the layout is
    // gone.
    std::vector<Platform::TextGlyphQuad> out;
    for (const auto& g : r.glyphs) {
      if (g.line == line)
        out.push_back(g);
    }
    return out;
  }
  // Gives the messages of one type in the order they came in since log_ was last cleared. Without
  // Listen() beforehand it is empty.
  std::vector<std::string> Logged(Platform::LogType type) {
    std::vector<std::string> found;
    for (const auto& e : log_) {
      if (e.type == type)
        found.push_back(e.message);
    }
    return found;
  }
  // Has to run before the fonts under test are loaded, since the warnings are raised during
  // loading.
  void Listen() {
    Platform::Log::AddListener([this](const Platform::LogEntry& e) { log_.push_back(e); });
  }

  std::shared_ptr<Font> font_;
  std::vector<Platform::LogEntry> log_;
};

}  // namespace

// Each box width is a measured string plus a small margin, which decides where the line must
// break: just after "bbb", in the middle of "bbb", or after "abcd".
TEST_F(TextCoreTest, WrapsAtSpacesWithinTheWidthAndOverflowsOnOneLineWhenAsked) {
  ASSERT_TRUE(font_->valid());
  const float twoWords = Width("aaa bbb");
  ASSERT_GT(twoWords, 0.0f);
  const Rect rect{0, 0, twoWords + 1.0f, 500};
  const TextLayoutResult r = LayoutText("aaa bbb ccc", rect, Settings());
  ASSERT_EQ(r.lineCount, 2);
  const auto first = Line(r, 0), second = Line(r, 1);
  // Seven characters of "aaa bbb" plus the space make eight. The space keeps its glyph but may
  // stick out past the width.
  ASSERT_EQ(first.size(), 8u) << "the space after bbb hangs at the end of the first line";
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].codepoint, U'c');
  EXPECT_FLOAT_EQ(second[0].pen.x, 0.0f) << "a wrapped line starts at the left edge";
  // Layout y grows upwards, so the second line has the smaller value.
  EXPECT_LT(second[0].pen.y, first[0].pen.y);
  for (const auto& g : r.glyphs)
    EXPECT_LE(g.max.x, rect.width + 1e-3f) << static_cast<char>(g.codepoint);
  EXPECT_NEAR(r.width, twoWords, 1e-3f) << "the hanging space does not count";

  // A word that does not fit moves down whole.
  const TextLayoutResult moved =
      LayoutText("aaa bbb ccc", {0, 0, Width("aaa bb") + 0.5f, 500}, Settings());
  // The box has room for "aaa bb" but not for the last b, so the break goes back to the space:
  // "aaa ", "bbb ", "ccc". The first line therefore has four glyphs.
  ASSERT_EQ(moved.lineCount, 3);
  EXPECT_EQ(Line(moved, 0).size(), 4u);
  EXPECT_EQ(Line(moved, 1).front().codepoint, U'b');
  EXPECT_EQ(Line(moved, 2).front().codepoint, U'c');

  // A word longer than the width breaks between letters.
  const TextLayoutResult word =
      LayoutText("abcdefghij", {0, 0, Width("abcd") + 0.5f, 500}, Settings());
  // Four letters fit, so "abcd" fills the first line, e opens the second and the rest runs on to a
  // third.
  EXPECT_EQ(word.lineCount, 3);
  EXPECT_EQ(Line(word, 1).front().codepoint, U'e');

  TextSettings overflow = Settings();
  overflow.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
  const TextLayoutResult wide = LayoutText("aaa bbb ccc", rect, overflow);
  EXPECT_EQ(wide.lineCount, 1);
  EXPECT_GT(wide.width, rect.width);

  // Explicit line breaks; a short box truncates whole lines unless told to overflow.
  const float lineHeight = LayoutText("x", {0, 0, 100, 100}, Settings()).height;
  const TextLayoutResult three =
      LayoutText("one\ntwo\nthree", {0, 0, 300, lineHeight * 2.5f}, Settings());
  // Two and a half line heights hold two whole lines; the third would be cut, so it is left out.
  EXPECT_EQ(three.lineCount, 2);
  TextSettings tall = Settings();
  tall.verticalOverflow = Platform::VerticalWrapMode::Overflow;
  EXPECT_EQ(LayoutText("one\ntwo\nthree", {0, 0, 300, lineHeight * 2.5f}, tall).lineCount, 3);
  tall.lineSpacing = 2.0f;
  // Two lines at double spacing are 2 * 2 = 4 line heights. The box is only 10 high, so this also
  // shows that the overflowing height is reported in full.
  EXPECT_NEAR(LayoutText("one\ntwo", {0, 0, 300, 10}, tall).height, lineHeight * 4.0f, 1e-3f);
}

// Relies on the anchor values 0 to 8 running row by row from the upper left: a % 3 picks left,
// centre or right, and a / 3 picks upper, middle or lower.
TEST_F(TextCoreTest, AlignmentPlacesTheBlockInEachOfNinePlaces) {
  const Rect rect{10, 20, 300, 200};
  const float w = Width("Hi");
  float baseline[3] = {};
  for (int a = 0; a < 9; ++a) {
    TextSettings s = Settings();
    s.alignment = static_cast<TextAnchor>(a);
    const TextLayoutResult r = LayoutText("Hi", rect, s);
    ASSERT_EQ(r.glyphs.size(), 2u);
    const float left = r.glyphs[0].pen.x;
    // The box spans x 10 to 310, so right-aligned text starts at 310 - w and centred text has half
    // of the spare 300 - w on its left.
    const float expectLeft = a % 3 == 0 ? 10.0f : a % 3 == 1 ? 10.0f + (300.0f - w) / 2 : 310 - w;
    EXPECT_NEAR(left, expectLeft, 1e-3f) << "alignment " << a;
    // Each row writes its entry three times, and the comparisons below use the value from the
    // right-hand column.
    baseline[a / 3] = r.glyphs[0].pen.y;
    // The glyphs stay inside the box vertically.
    EXPECT_GE(r.glyphs[0].min.y, rect.y - 1e-3f) << a;
    EXPECT_LE(r.glyphs[0].max.y, rect.y + rect.height + 1e-3f) << a;
  }
  EXPECT_GT(baseline[0], baseline[1]);
  EXPECT_GT(baseline[1], baseline[2]);
  EXPECT_NEAR(baseline[1], (baseline[0] + baseline[2]) / 2, 1e-3f) << "middle is half way";
  // Upper text hangs from the top edge and lower text sits on the bottom edge, the font's
  // ascent and descent centred in the line.
  const Platform::FontMetrics m = font_->Metrics(20);
  // The descender is negative, so ascender minus descender is the full height of the letters. What
  // the line has beyond that is split equally above and below.
  const float gap = (m.lineHeight - (m.ascender - m.descender)) / 2;
  // 220 is the top edge of the box, 20 + 200. The baseline lies one gap and one ascent below it.
  EXPECT_NEAR(baseline[0], 220.0f - gap - m.ascender, 1e-3f);
  EXPECT_NEAR(baseline[2], 20.0f + gap - m.descender, 1e-3f);
}

// The size of 20 from Settings() is no limit once best fit is on: "OK" grows to 40. The search
// stays between minSize and maxSize, and falls back to minSize even when that is too big for the
// box.
TEST_F(TextCoreTest, BestFitPicksTheLargestSizeThatFits) {
  const std::string longText = "The quick brown fox jumps over the lazy dog again and again";
  const Rect box{0, 0, 200, 60};
  TextSettings s = Settings();
  s.bestFit = true;
  s.minSize = 8;
  s.maxSize = 40;
  const TextLayoutResult fitted = LayoutText(longText, box, s);
  // Below the maximum, so that the next size up, tried further down, is still one that the search
  // could have chosen.
  EXPECT_LT(fitted.fontSize, 40);
  EXPECT_GE(fitted.fontSize, 8);
  EXPECT_LE(fitted.height, box.height + 1e-3f);
  // The text is plain ASCII, one glyph per byte with spaces included, so a dropped line would show
  // up as a lower count.
  EXPECT_EQ(fitted.glyphs.size(), longText.size()) << "nothing truncated at the chosen size";
  // One size up does not fit any more.
  TextSettings bigger = Settings(fitted.fontSize + 1);
  EXPECT_GT(Platform::MeasureText(longText, box.width, bigger).y, box.height);

  const TextLayoutResult shortFit = LayoutText("OK", box, s);
  EXPECT_EQ(shortFit.fontSize, 40) << "a short string keeps the largest size";
  const TextLayoutResult hopeless = LayoutText(longText + longText + longText, {0, 0, 20, 5}, s);
  EXPECT_EQ(hopeless.fontSize, 8) << "nothing fits: the smallest size";
}

TEST_F(TextCoreTest, RightToLeftStringsAreDrawnInTheGivenOrderWithFallbackGlyphs) {
  // Already shaped and reordered for display: seen left to right.
  const std::u32string display = U"\uFEE1\uFEFC\uFEB3 \uFB50";
  std::string utf8;
  for (char32_t c : display) {
    // Encode by hand; the test must not rely on the decoder it checks.
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  EXPECT_EQ(Platform::DecodeUtf8(utf8), display);
  TextSettings s = Settings();
  s.horizontalOverflow = Platform::HorizontalWrapMode::Overflow;
  const TextLayoutResult r = LayoutText(utf8, {0, 0, 400, 100}, s);
  // One glyph per code point: the layout neither joins nor reorders letters, so the string must
  // arrive ready for display.
  ASSERT_EQ(r.glyphs.size(), display.size());
  for (size_t i = 0; i < display.size(); ++i) {
    EXPECT_EQ(r.glyphs[i].codepoint, display[i]);
    if (i > 0) {
      // Pen positions rise with the string index, which would fail if the layout reversed
      // right-to-left text by itself.
      EXPECT_GT(r.glyphs[i].pen.x, r.glyphs[i - 1].pen.x) << "left to right at " << i;
    }
  }
  // DejaVu has the lam-alef ligature; alef wasla comes from the Arabic font.
  EXPECT_EQ(r.glyphs[1].face, 0);
  EXPECT_EQ(font_->FaceFor(0xFB50), 1);
  EXPECT_EQ(r.glyphs[4].face, 1);
  EXPECT_GT(r.glyphs[4].max.x, r.glyphs[4].min.x) << "the fallback glyph is drawn";
  // A code point no file has still takes room (the missing-glyph box) instead of vanishing.
  const TextLayoutResult missing = LayoutText("a\U0010FFFDb", {0, 0, 400, 100}, s);
  // The escape takes exactly eight hex digits, so the b after it is a separate letter, glyph 2.
  // Face -1 marks a character found in no file, and the b must still start further right.
  EXPECT_EQ(missing.glyphs[1].face, -1);
  EXPECT_GT(missing.glyphs[2].pen.x, missing.glyphs[1].pen.x);
}

TEST_F(TextCoreTest, MissingAndBrokenFontFilesAreLoggedAndSkipped) {
  Listen();
  const auto skipping = Font::FromFiles("Skipping", {"/no/such/font.ttf", kBold});
  // A file that fails to open takes no face number, so the bold font, listed second, becomes face
  // 0.
  ASSERT_EQ(skipping->files().size(), 1u);
  EXPECT_EQ(skipping->FaceFor(U'A'), 0) << "the first file that opened";
  const auto warnings = Logged(Platform::LogType::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/no/such/font.ttf"), std::string::npos);
  EXPECT_FALSE(LayoutText("A", {0, 0, 100, 100}, WithFont(skipping.get())).glyphs.empty());

  // A .font asset: relative paths are next to it; not a font, bad JSON and no files at all.
  KelTest::ScratchFolder dir;
  // Each temporary stream is closed at the end of its statement, so the files are complete on disk
  // before LoadFile reads them.
  std::ofstream(dir.path() / "junk.ttf") << "not a font";
  // Three entries for three cases: a relative path to a file that is no font, a number instead of
  // a string, and an absolute path that works. Only the last one ends up in files().
  std::ofstream(dir.path() / "Local.font") << R"({"files": ["junk.ttf", 7, ")" << kBold << "\"]}";
  std::ofstream(dir.path() / "Bad.font") << "{\"files\": [";
  std::ofstream(dir.path() / "Empty.font") << R"({"files": ["/no/such/font.ttf"]})";
  // Drops the warning from the first half, so the count of two below belongs to this asset alone.
  log_.clear();
  const auto local = Font::LoadFile(dir.path() / "Local.font", "Fonts/Local");
  EXPECT_EQ(local->files().size(), 1u);
  EXPECT_EQ(Logged(Platform::LogType::Warning).size(), 2u) << "the junk file and the number";
  log_.clear();
  const auto bad = Font::LoadFile(dir.path() / "Bad.font", "Fonts/Bad");
  const auto empty = Font::LoadFile(dir.path() / "Empty.font", "Fonts/Empty");
  // A failed load still returns a font object, which reports itself invalid, so callers can go on
  // using the pointer.
  EXPECT_FALSE(bad->valid());
  EXPECT_FALSE(empty->valid());
  EXPECT_GE(Logged(Platform::LogType::Error).size(), 2u);
  // A font without any face must still be accepted by the layout; whatever glyphs come back have
  // to be empty boxes.
  const TextLayoutResult blank = LayoutText("A b", {0, 0, 100, 100}, WithFont(empty.get()));
  for (const auto& g : blank.glyphs)
    EXPECT_EQ(g.min, g.max) << "nothing drawn, nothing crashed";
}

TEST_F(TextCoreTest, FontFamiliesAreFoundByNameAndAMissingOneIsStoodInFor) {
  Listen();
  KelTest::ScratchFolder dir;
  std::ofstream(dir.path() / "Named.font") << R"({"families": [
      {"family": "DejaVu Sans", "style": "Bold"}, {"family": "Noto Sans Arabic"}]})";
  std::ofstream(dir.path() / "Missing.font") << R"({"families": [
      {"family": "No Such Family Anywhere"}, {"style": "Bold"}, 3]})";
  const auto named = Font::LoadFile(dir.path() / "Named.font", "Fonts/Named");
  ASSERT_EQ(named->files().size(), 2u);
  EXPECT_EQ(named->files()[0], std::filesystem::path(kBold)) << "the file the family names";
  // rfind with position 0 tests for a prefix. This entry gives no style, so the test accepts any
  // file whose name starts this way.
  EXPECT_EQ(named->files()[1].filename().string().rfind("NotoSansArabic", 0), 0u);
  EXPECT_TRUE(Logged(Platform::LogType::Warning).empty());
  EXPECT_GE(named->FaceFor(U'\u0628'), 0) << "Persian letters come from the second family";

  const auto missing = Font::LoadFile(dir.path() / "Missing.font", "Fonts/Missing");
  // Of the three entries only the unknown family yields a file, a substitute. The entry without a
  // family and the bare number add nothing but a warning each.
  ASSERT_EQ(missing->files().size(), 1u) << "an installed family stands in";
  const auto warnings = Logged(Platform::LogType::Warning);
  ASSERT_EQ(warnings.size(), 3u) << "the stand-in, the nameless entry and the number";
  // Warnings follow the order of the entries, so the first one is about the unknown family.
  EXPECT_NE(warnings[0].find("\"No Such Family Anywhere\" is not installed"), std::string::npos)
      << warnings[0];
  EXPECT_FALSE(LayoutText("A", {0, 0, 100, 100}, WithFont(missing.get())).glyphs.empty());
}

TEST_F(TextCoreTest, GlyphsLandInTheAtlasTheRightWayUp) {
  const int size = 40;
  const Platform::Glyph& t = font_->GetGlyph(U'T', size);
  // In atlasRect z is the width and w the height. The minimum size keeps the pixels sampled below
  // inside the glyph.
  ASSERT_GT(t.atlasRect.z, 4);
  ASSERT_GT(t.atlasRect.w, 4);
  // Kept in a variable so that the old atlas can be compared with the one that replaces it.
  const auto atlas = font_->Atlas(size);
  // Counts the pixels of one glyph row that are more than about half covered. Row 0 is the bottom,
  // where a T has just its stem, so the top row must have over twice as many.
  auto coverage = [&](int row) {
    int opaque = 0;
    for (int x = 0; x < t.atlasRect.z; ++x)
      opaque += atlas->GetPixel(t.atlasRect.x + x, t.atlasRect.y + row).a > 128 ? 1 : 0;
    return opaque;
  };
  // The bar of the T is its top row; rows go bottom-up in the texture.
  EXPECT_GT(coverage(t.atlasRect.w - 1), coverage(0) * 2);
  const glm::u8vec4 px =
      atlas->GetPixel(t.atlasRect.x + t.atlasRect.z / 2, t.atlasRect.y + t.atlasRect.w - 1);
  // The pixel's own alpha is used as the expected one, so this checks the colour channels alone.
  EXPECT_EQ(px, (glm::u8vec4{255, 255, 255, px.a})) << "white with coverage in alpha";
  // The same address means that the second request was answered from the cache.
  EXPECT_EQ(&font_->GetGlyph(U'T', size), &t) << "rasterised once";

  // Filling the atlas makes a bigger one that keeps every glyph where it was.
  const uint64_t generation = font_->AtlasGeneration(size);
  const glm::u8vec4 before = atlas->GetPixel(t.atlasRect.x + 2, t.atlasRect.y + t.atlasRect.w - 1);
  // Requests 336 more glyphs at this size, enough to outgrow the first atlas. t is still read
  // afterwards, so references from GetGlyph have to survive the growth.
  for (char32_t c = 0x100; c < 0x250; ++c)
    font_->GetGlyph(c, size);
  const auto grown = font_->Atlas(size);
  EXPECT_GT(grown->width(), atlas->width());
  EXPECT_GT(font_->AtlasGeneration(size), generation);
  // Texts already laid out depend on this: pixel positions stay valid in the larger atlas, even
  // though its size has changed.
  EXPECT_EQ(grown->GetPixel(t.atlasRect.x + 2, t.atlasRect.y + t.atlasRect.w - 1), before);
}

// No font is assigned to the component, so it has to fall back to the main font, whose asset must
// list two usable files.
TEST_F(TextCoreTest, TextComponentsDrawGlyphQuadsFromTheMainFont) {
  Platform::Canvas& canvas = MakeCanvas();
  Platform::RectTransform& rt =
      Element(canvas.transform(), "Label", {0, 0}, {0, 0}, {0, 0}, {400, 100});
  auto& text = rt.gameObject().AddComponent<Platform::Text>();
  text.text = "Go 12";
  text.fontSize = 30;
  text.color = {1, 0, 0, 1};
  ASSERT_NE(text.resolvedFont(), nullptr) << "Fonts/Main loads";
  EXPECT_EQ(text.resolvedFont()->files().size(), 2u);

  const Platform::UiDrawList& list = canvas.BuildDrawList();
  // "Go 12" has five characters, but the space gets no quad: four quads of four vertices.
  ASSERT_EQ(list.vertices.size(), 4u * 4u) << "a quad per visible glyph";
  // All glyphs come from the one atlas for size 30, so a single batch is enough.
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].texture, text.resolvedFont()->Atlas(30));
  EXPECT_EQ(list.vertices[0].color, (glm::u8vec4{255, 0, 0, 255}));
  EXPECT_NEAR(text.preferredWidth(), text.Layout().width, 1e-3f);
  EXPECT_NEAR(text.preferredHeight(), text.Layout().height, 1e-3f);

  // On a canvas scaled ×2 glyphs rasterise at twice the size and keep their size in units.
  const float unitWidth = text.Layout().glyphs[0].max.x - text.Layout().glyphs[0].min.x;
  auto& scaler = canvas.gameObject().AddComponent<Platform::CanvasScaler>();
  scaler.scaleFactor = 2.0f;
  // Building the list again applies the new scale; the texture and layout read below depend on it.
  canvas.BuildDrawList();
  // The font size of 30 units times the scale of 2 gives 60 pixels.
  EXPECT_EQ(text.mainTexture(), text.resolvedFont()->Atlas(60));
  const float scaledWidth = text.Layout().glyphs[0].max.x - text.Layout().glyphs[0].min.x;
  // Glyphs rasterised at 60 round to whole pixels differently from those at 30, so after scaling
  // back the widths agree only roughly.
  EXPECT_NEAR(scaledWidth, unitWidth, 1.5f);
  EXPECT_EQ(text.cachedFontSize(), 30);
}
