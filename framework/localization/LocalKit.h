// Localised texts by key: one text per language for every key, from the string files under
// "LocalKit/" (later files replace whole entries of earlier ones), and the current language with
// its writing direction, both remembered in the preferences. A key the tables do not know, or
// do not know in the current language, reads as itself.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Corvix {

class LocalKit {
 public:
  static constexpr const char* kIndexKey = "LocalKit.Index";
  static constexpr const char* kRtlKey = "LocalKit.Rtl";
  /// The folder of the string files, subfolders included.
  static constexpr const char* kFolder = "LocalKit";

  /// The text of `key` in the current language; the key itself when there is none.
  static std::string Get(const std::string& key);
  static bool Exist(const std::string& key);

  static int LanguageIndex();
  static bool IsRtl();
  static int SavedLanguageIndex();
  static bool SavedLanguageRtl();

  /// Switches the language (and direction), remembers both and redraws every localised text.
  static void SetLanguageIndex(int languageIndex, bool rtl);
  /// Stores every key of one string file ({"key": ["English", "Persian"], …}), replacing
  /// entries already held. False, and nothing stored, for text that is not such an object;
  /// members that are not arrays of strings are skipped. `source` names the file in the log.
  static bool LoadFromJson(std::string_view json, std::string_view source = "");
  /// The start-up step: the saved language, then every string file in id order.
  static void OnRuntimeInitialize();
  /// Empties the tables (tests, and the start-up step).
  static void Clear();
};

}  // namespace Corvix
