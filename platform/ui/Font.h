// A font asset: an ordered list of font families found through fontconfig
// ("resources/Fonts/Main.font" is {"families": [{"family": "DejaVu Sans", "style": "Bold"},
// {"family": "Noto Sans Arabic", "style": "Bold"}]}), or of font files ({"files": [...]}); the
// first face that has a glyph draws it, so later ones fill in scripts the first lacks. Glyphs
// are rasterised on demand into one atlas texture per pixel size (coverage in alpha, white RGB).
// A missing or unreadable file is logged and skipped.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Texture.h"

namespace Platform {

struct Glyph {
  /// Which file of the font drew it (0 the first); -1 when no file has it (drawn as the first
  /// file's missing-glyph box when there is one).
  int face = -1;
  /// Rectangle in the atlas, in pixels (bottom row first); empty for blank glyphs.
  glm::ivec4 atlasRect{0};
  /// From the pen position on the baseline to the bitmap's left and top edges, in pixels.
  glm::vec2 bearing{0.0f};
  /// Pen advance in pixels.
  float advance = 0.0f;
};

struct FontMetrics {
  /// Pixels above and below (negative) the baseline, and the baseline-to-baseline distance.
  float ascender = 0.0f;
  float descender = 0.0f;
  float lineHeight = 0.0f;
};

class Font {
 public:
  static constexpr std::string_view kExtensions[] = {".font"};
  /// Reads a .font file; relative font paths are relative to the .font file's folder.
  static std::shared_ptr<Font> LoadFile(const std::filesystem::path& file,
                                        const std::string& resourcePath);
  /// A font from font files directly (tools and tests).
  static std::shared_ptr<Font> FromFiles(std::string name,
                                         const std::vector<std::filesystem::path>& files);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  /// The files that opened, in order.
  const std::vector<std::filesystem::path>& files() const { return files_; }
  bool valid() const { return !files_.empty(); }
  /// The first file with this code point, or -1.
  int FaceFor(char32_t codepoint) const;

  FontMetrics Metrics(int pixelSize) const;
  /// The glyph at a pixel size, rasterised into that size's atlas on first use.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize) const;
  /// The pen advance of a glyph in pixels, without rasterising it (for measuring).
  float Advance(char32_t codepoint, int pixelSize) const;
  /// The atlas of a pixel size (created empty on first use).
  std::shared_ptr<const Texture2D> Atlas(int pixelSize) const;
  /// Changes whenever an atlas is replaced by a bigger one (glyph uvs then move).
  uint64_t AtlasGeneration(int pixelSize) const;

 private:
  struct Impl;
  Font();
  std::string name_;
  std::vector<std::filesystem::path> files_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Platform
