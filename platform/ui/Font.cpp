/*
 * Opens font files through FreeType and keeps, for each pixel size, an atlas texture into which
 * glyphs are drawn on first request. LoadFile turns a JSON description into paths and hands them
 * to FromFiles, which opens the faces in fallback order. GetGlyph picks a face, sets its size and
 * packs the bitmap; Advance takes the same route but leaves the atlas alone. Each face carries one
 * current size shared by these calls, so SetSize must come before a metric is read or a glyph
 * loaded. A font without faces still answers, with blank glyphs and estimated metrics.
 */
#include "platform/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <unordered_map>

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/serialize/Json.h"
#include "platform/ui/FontLookup.h"

namespace Platform {

namespace {

// Doubling from 256 passes 512, 1024 and 2048 before it reaches 4096, so an atlas can grow four
// times.
constexpr int kFirstAtlasSize = 256;
constexpr int kMaxAtlasSize = 4096;
// Empty texels between glyphs, so bilinear filtering does not pick up a neighbour.
constexpr int kPadding = 1;

/// One FreeType library shared by every font; each font keeps it alive.
struct Library {
  FT_Library handle = nullptr;
  Library() {
    if (FT_Init_FreeType(&handle) != 0) {
      handle = nullptr;
      Log::Error("[Font] FreeType did not start; text will not draw");
    }
  }
  ~Library() {
    if (handle != nullptr)
      FT_Done_FreeType(handle);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Only a weak pointer is kept here, so the library closes with its last font and the next font
// starts a new one.
std::shared_ptr<Library> SharedLibrary() {
  static std::weak_ptr<Library> shared;
  std::shared_ptr<Library> library = shared.lock();
  if (!library) {
    library = std::make_shared<Library>();
    shared = library;
  }
  return library;
}

// Packing state for one pixel size. The pen is the corner where the next glyph goes, and rowHeight
// is the tallest glyph in the current row. The generation goes up when the texture is replaced by
// a larger one.
struct AtlasPage {
  std::shared_ptr<Texture2D> texture;
  int penX = kPadding, penY = kPadding, rowHeight = 0;
  uint64_t generation = 1;
  bool full = false;
  std::unordered_map<char32_t, Glyph> glyphs;
};

std::shared_ptr<Texture2D> BlankAtlas(int size, const std::string& name) {
  auto texture = std::make_shared<Texture2D>(size, size);
  // White everywhere, so filtering at glyph edges blends only coverage.
  std::vector<uint8_t>& pixels = texture->mutablePixels();
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    pixels[i + 3] = 0;
  }
  texture->name = name;
  texture->filter = Texture2D::Filter::Bilinear;
  return texture;
}

}  // namespace

struct Font::Impl {
  std::shared_ptr<Library> library;
  std::vector<FT_Face> faces;
  std::vector<int> faceSize;  // pixel size each face is set to
  std::map<int, AtlasPage> atlases;
  // Advances measured without drawing, by pixel size. Kept apart from the atlases so that
  // measuring text takes no atlas space.
  std::map<int, std::unordered_map<char32_t, Glyph>> measured;

  // The body runs before the members are destroyed, so the library is still open while its faces
  // are closed.
  ~Impl() {
    for (FT_Face face : faces)
      FT_Done_Face(face);
  }

  // Returns at once when the face already has this size. After a failure the old size stays
  // recorded, so a later request tries again.
  bool SetSize(size_t face, int pixelSize) {
    if (faceSize[face] == pixelSize)
      return true;
    if (FT_Set_Pixel_Sizes(faces[face], 0, static_cast<FT_UInt>(pixelSize)) != 0)
      return false;
    faceSize[face] = pixelSize;
    return true;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFiles(std::string name,
                                      const std::vector<std::filesystem::path>& files) {
  std::shared_ptr<Font> font(new Font());
  font->name_ = std::move(name);
  Impl& impl = *font->impl_;
  impl.library = SharedLibrary();
  if (impl.library->handle == nullptr)
    return font;
  for (const auto& file : files) {
    std::error_code ec;
    // The error_code overload reports a bad path as false instead of throwing, so one bad entry
    // does not stop the rest.
    if (!std::filesystem::is_regular_file(file, ec)) {
      Log::Warning("[Font] " + font->name_ + ": no font file \"" + file.string() + "\"; skipped");
      continue;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(impl.library->handle, file.c_str(), 0, &face) != 0 || face == nullptr) {
      Log::Warning("[Font] " + font->name_ + ": \"" + file.string() +
                   "\" is not a readable font; skipped");
      continue;
    }
    // A face rejected here must be closed by hand, since ~Impl closes only those stored in
    // `faces`.
    if (!FT_IS_SCALABLE(face)) {
      Log::Warning("[Font] " + font->name_ + ": \"" + file.string() +
                   "\" is not scalable; skipped");
      FT_Done_Face(face);
      continue;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // faces, faceSize and files_ grow together, so one index means the same font in all three.
    // Their order is the fallback order FaceFor follows. The size 0 matches no request, because
    // callers clamp to at least 1.
    impl.faces.push_back(face);
    impl.faceSize.push_back(0);
    font->files_.push_back(file);
  }
  if (font->files_.empty())
    Log::Error("[Font] " + font->name_ + ": none of its font files opened; its text stays blank");
  return font;
}

namespace {

// One {"family": "DejaVu Sans", "style": "Bold"} entry, found through fontconfig. A family that
// is not installed is stood in for by fontconfig's nearest one, said in one line, so text never
// goes blank for a missing font.
void AddFamily(const Json& entry, const std::string& resourcePath,
               std::vector<std::filesystem::path>& files) {
  const auto family = entry.is_object() ? entry.find("family") : entry.end();
  // The order of the tests matters: `family` is dereferenced only once it is known to be a real
  // member.
  if (family == entry.end() || !family->is_string() || family->get<std::string>().empty()) {
    Log::Warning("[Font] " + resourcePath + ": a family entry has no \"family\" name; skipped");
    return;
  }
  const auto style = entry.find("style");
  const std::string wanted = family->get<std::string>();
  const std::string wantedStyle =
      style != entry.end() && style->is_string() ? style->get<std::string>() : std::string();
  const std::optional<FontMatch> match = FindFont(wanted, wantedStyle);
  if (!match) {
    Log::Warning("[Font] " + resourcePath + ": no font at all for \"" + wanted + "\"; skipped");
    return;
  }
  if (!match->exact) {
    Log::Warning("[Font] " + resourcePath + ": the family \"" + wanted + "\" is not installed; \"" +
                 match->family + "\" stands in");
  }
  files.push_back(match->file);
}

}  // namespace

// A font comes back even when reading or parsing fails: the path list is then empty and FromFiles
// builds one without faces. When both keys hold arrays, "families" wins and "files" is not read.
std::shared_ptr<Font> Font::LoadFile(const std::filesystem::path& file,
                                     const std::string& resourcePath) {
  std::vector<std::filesystem::path> files;
  std::string error;
  const std::optional<std::string> text = Files::ReadFile(file, &error);
  if (!text) {
    Log::Error("[Font] " + resourcePath + ": " + error);
  } else if (auto json = ParseJson(*text, "font " + resourcePath)) {
    const auto families = json->is_object() ? json->find("families") : json->end();
    const auto list = json->is_object() ? json->find("files") : json->end();
    if (families != json->end() && families->is_array()) {
      for (const Json& entry : *families)
        AddFamily(entry, resourcePath, files);
    } else if (!json->is_object() || list == json->end() || !list->is_array()) {
      Log::Error("[Font] " + resourcePath +
                 ": expected {\"families\": [{\"family\": …, \"style\": …}, …]} or "
                 "{\"files\": [\"font file\", …]}");
    } else {
      for (const Json& entry : *list) {
        if (!entry.is_string()) {
          Log::Warning("[Font] " + resourcePath + ": a font file entry is not a string; skipped");
          continue;
        }
        std::filesystem::path path(entry.get<std::string>());
        // Relative names start from the folder of the description: "a.ttf" listed in fonts/ui.json
        // means fonts/a.ttf.
        if (path.is_relative())
          path = file.parent_path() / path;
        files.push_back(std::move(path));
      }
    }
  }
  return FromFiles(resourcePath, files);
}

// FreeType returns index 0 for a character the face lacks. The first face with another index wins;
// -1 means none has it, and callers then use glyph 0 of the first face.
int Font::FaceFor(char32_t codepoint) const {
  for (size_t i = 0; i < impl_->faces.size(); ++i) {
    if (FT_Get_Char_Index(impl_->faces[i], codepoint) != 0)
      return static_cast<int>(i);
  }
  return -1;
}

FontMetrics Font::Metrics(int pixelSize) const {
  pixelSize = std::max(1, pixelSize);
  FontMetrics m;
  // Without a usable first face the line is estimated from the size: 20 px gives 16 up, -4 down
  // and a line height of 24.
  if (impl_->faces.empty() || !impl_->SetSize(0, pixelSize)) {
    m.ascender = pixelSize * 0.8f;
    m.descender = -pixelSize * 0.2f;
    m.lineHeight = pixelSize * 1.2f;
    return m;
  }
  // FreeType stores these in 1/64 pixel, so 1216 means 19 pixels. Only the first face is asked, so
  // fallback glyphs do not change the line height.
  const FT_Size_Metrics& sm = impl_->faces[0]->size->metrics;
  m.ascender = static_cast<float>(sm.ascender) / 64.0f;
  m.descender = static_cast<float>(sm.descender) / 64.0f;
  m.lineHeight = static_cast<float>(sm.height) / 64.0f;
  return m;
}

const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) const {
  pixelSize = std::max(1, pixelSize);
  Impl& impl = *impl_;
  AtlasPage& atlas = impl.atlases[pixelSize];
  if (auto it = atlas.glyphs.find(codepoint); it != atlas.glyphs.end())
    return it->second;
  if (!atlas.texture) {
    atlas.texture =
        BlankAtlas(kFirstAtlasSize, "Font " + name_ + " " + std::to_string(pixelSize) + "px");
  }
  // The entry is stored before anything is drawn, so a glyph that fails is remembered as blank and
  // not tried again. References handed out stay valid as the map grows, because unordered_map does
  // not move its elements.
  Glyph& glyph = atlas.glyphs[codepoint];
  glyph.face = FaceFor(codepoint);
  // A code point no file has draws the first file's missing-glyph box.
  const size_t faceIndex = glyph.face >= 0 ? static_cast<size_t>(glyph.face) : 0;
  if (impl.faces.empty() || !impl.SetSize(faceIndex, pixelSize))
    return glyph;
  FT_Face face = impl.faces[faceIndex];
  const FT_UInt index = glyph.face >= 0 ? FT_Get_Char_Index(face, codepoint) : 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
    return glyph;
  const FT_GlyphSlot slot = face->glyph;
  // Filled in before the checks for an empty bitmap or a full atlas, so a space, or a glyph with
  // no room left, still takes its width in the text.
  glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
  glyph.bearing = {static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top)};
  const FT_Bitmap& bitmap = slot->bitmap;
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  if (w == 0 || h == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return glyph;

  // Shelf packing; a full atlas is replaced by one twice the size with the same pixels at the
  // same places, so glyph rectangles stay valid (only their uvs change).
  auto fits = [&](int size) {
    // With the pen at x 250 in a 256 atlas, a glyph 10 wide needs 250 + 10 + 1 = 261, so it has to
    // start a new row below the tallest glyph of this one.
    if (atlas.penX + w + kPadding > size) {
      if (atlas.penY + atlas.rowHeight + kPadding + h + kPadding > size)
        return false;
      return w + 2 * kPadding <= size;
    }
    return atlas.penY + h + kPadding <= size;
  };
  while (!fits(atlas.texture->width())) {
    const int size = atlas.texture->width() * 2;
    if (size > kMaxAtlasSize) {
      if (!atlas.full)
        Log::Warning("[Font] " + name_ + ": the " + std::to_string(pixelSize) +
                     "px atlas is full; further glyphs stay blank");
      atlas.full = true;
      return glyph;
    }
    auto bigger = BlankAtlas(size, atlas.texture->name);
    const int old = atlas.texture->width();
    const std::vector<uint8_t>& from = atlas.texture->pixels();
    std::vector<uint8_t>& to = bigger->mutablePixels();
    // The rows of the two textures differ in length, so the pixels are copied row by row and not
    // as one block.
    for (int y = 0; y < old; ++y) {
      std::copy_n(from.begin() + static_cast<ptrdiff_t>(y) * old * 4, old * 4,
                  to.begin() + static_cast<ptrdiff_t>(y) * size * 4);
    }
    atlas.texture = std::move(bigger);
    // Tells users of the atlas to compute uvs again: after 256 grows to 512, x 128 moves from 0.5
    // to 0.25.
    ++atlas.generation;
  }
  // Tested again against the final width, since after growing the glyph may fit in the current row
  // after all.
  if (atlas.penX + w + kPadding > atlas.texture->width()) {
    atlas.penX = kPadding;
    atlas.penY += atlas.rowHeight + kPadding;
    atlas.rowHeight = 0;
  }
  const int x0 = atlas.penX, y0 = atlas.penY, size = atlas.texture->width();
  std::vector<uint8_t>& pixels = atlas.texture->mutablePixels();
  for (int row = 0; row < h; ++row) {
    // FreeType rows run top-down; the texture's bottom-up.
    const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    // With y0 = 10 and h = 3, bitmap row 0 lands at y 12 and row 2 at y 10.
    const int y = y0 + (h - 1 - row);
    for (int x = 0; x < w; ++x)
      pixels[(static_cast<size_t>(y) * size + static_cast<size_t>(x0 + x)) * 4 + 3] = src[x];
  }
  glyph.atlasRect = {x0, y0, w, h};
  atlas.penX += w + kPadding;
  atlas.rowHeight = std::max(atlas.rowHeight, h);
  return glyph;
}

// Creates a blank texture when there is none yet. A caller that holds the pointer across a growth
// keeps the old, smaller texture, so it should ask again when the generation changes.
std::shared_ptr<const Texture2D> Font::Atlas(int pixelSize) const {
  pixelSize = std::max(1, pixelSize);
  auto& atlas = impl_->atlases[pixelSize];
  if (!atlas.texture) {
    atlas.texture =
        BlankAtlas(kFirstAtlasSize, "Font " + name_ + " " + std::to_string(pixelSize) + "px");
  }
  return atlas.texture;
}

// 0 means there is no atlas for this size yet; an existing one starts at 1. Drawing a glyph into
// free space does not change the number.
uint64_t Font::AtlasGeneration(int pixelSize) const {
  auto it = impl_->atlases.find(std::max(1, pixelSize));
  return it == impl_->atlases.end() ? 0 : it->second.generation;
}

// Takes the advance from a glyph already drawn, then from an earlier measurement, and only then
// loads the glyph from its face.
float Font::Advance(char32_t codepoint, int pixelSize) const {
  pixelSize = std::max(1, pixelSize);
  Impl& impl = *impl_;
  if (auto a = impl.atlases.find(pixelSize); a != impl.atlases.end()) {
    if (auto g = a->second.glyphs.find(codepoint); g != a->second.glyphs.end())
      return g->second.advance;
  }
  auto& measured = impl.measured[pixelSize];
  if (auto it = measured.find(codepoint); it != measured.end())
    return it->second.advance;
  // As in GetGlyph, the entry exists before the load, so a failure is not repeated.
  Glyph& glyph = measured[codepoint];
  glyph.face = FaceFor(codepoint);
  const size_t faceIndex = glyph.face >= 0 ? static_cast<size_t>(glyph.face) : 0;
  if (impl.faces.empty() || !impl.SetSize(faceIndex, pixelSize))
    return 0.0f;
  FT_Face face = impl.faces[faceIndex];
  const FT_UInt index = glyph.face >= 0 ? FT_Get_Char_Index(face, codepoint) : 0;
  // Loads without asking for a rendered bitmap, as only the advance is wanted.
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
    glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  return glyph.advance;
}

}  // namespace Platform
