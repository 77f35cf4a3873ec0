/*
 * Turns a family and style into a font file path by building a fontconfig pattern, widening it
 * with the configuration's rules and defaults, and asking for the closest match. Calls share one
 * configuration, loaded on the first lookup, while each call owns its patterns. Strings read from
 * the match are copied into the result, so nothing returned points into fontconfig's memory.
 */
#include "platform/ui/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace Platform {
namespace {

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char may give for UTF-8 bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// fontconfig's configuration, read once per process (setting it up is not thread-safe) and
// given back at exit so that leak checks see only our own memory.
struct FontConfig {
  FcConfig* config = FcInitLoadConfigAndFonts();
  ~FontConfig() {
    if (config != nullptr)
      FcConfigDestroy(config);
    FcFini();
  }
};

FcConfig* Config() {
  static FontConfig holder;
  return holder.config;
}

}  // namespace

std::optional<FontMatch> FindFont(const std::string& family, const std::string& style) {
  FcConfig* config = Config();
  if (config == nullptr)
    return std::nullopt;
  Pattern pattern(FcPatternCreate());
  if (!pattern)
    return std::nullopt;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!style.empty())
    FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
  // Only files FreeType can scale: the text rasteriser needs outlines.
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  // Substitution has to come before matching, because FcFontMatch expects a pattern that already
  // carries aliases and default values.
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config, pattern.get(), &result));
  if (!match)
    return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
    return std::nullopt;
  FontMatch found;
  found.file = reinterpret_cast<const char*>(file);
  FcChar8* matched = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) == FcResultMatch && matched)
    found.family = reinterpret_cast<const char*>(matched);
  // A fallback font also arrives as a successful match, so only comparing the names shows whether
  // the requested family was found.
  found.exact = Lower(found.family) == Lower(family);
  return found;
}

}  // namespace Platform
