// Persian (Arabic-script) shaping for a renderer that draws characters one by one, left to right
// and without contextual forms: letters become their presentation forms (isolated, initial,
// medial, final), lam + alef the ligature, Western digits Persian ones, and each line is
// reordered into visual order with left-to-right pieces (Latin words, numbers) kept readable.
// Pure text work; the text components decide when to call it (only when a text changes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Corvix {

class PersianTextUI {
 public:
  enum class CharType { LTR = 0, RTL = 1, Neutral = 2, Space = 3 };

  /// How one shaped character looks and joins.
  struct CharacterInfo {
    char32_t isolated = 0;
    char32_t initial = 0;
    char32_t medial = 0;
    char32_t final = 0;
    bool joinsNext = true;
    bool joinsPrevious = true;
    bool rightToLeftOrdering = true;
  };

  /// UTF-8 in, UTF-8 out; bad bytes read as U+FFFD. `rightToLeft` is the line's direction.
  static std::string ShapeText(std::string_view text, bool rightToLeft);
  /// UTF-8 of code points (what the text components take).
  static std::string ToUtf8(std::u32string_view text);
  /// The whole procedure on code points: Arabic yeh to Persian yeh, every line shaped and
  /// reordered on its own, zero-width non-joiners removed.
  static std::u32string ShapeText(std::u32string_view text, bool rightToLeft);

  /// One line: split into runs of one direction, shape each, order them.
  static std::u32string ShapeLine(std::u32string_view text, bool rightToLeft);
  /// The run of one direction starting at `index` (moved past it); spaces and neutrals at its
  /// end are left for the next run.
  static std::u32string_view GetNextRun(std::u32string_view text, size_t& index,
                                        bool textRightToLeft, bool& runRightToLeft);
  /// One run: split into tokens, shape each, order them.
  static std::u32string ShapeRun(std::u32string_view text, bool rightToLeft);
  /// The token of one type starting at `index` (moved past it).
  static std::u32string_view GetNextToken(std::u32string_view text, size_t& index,
                                          bool textRightToLeft, CharType& type);
  /// Contextual forms of one token; reversed when `rightToLeft`.
  static std::u32string ShapeTokenPersian(std::u32string_view token, bool rightToLeft);
  /// The presentation form of `c` between `prev` and `next` (the mirrored partner of a bracket
  /// in right-to-left text).
  static char32_t GetGlyph(char32_t c, char32_t prev, char32_t next, bool rightToLeft);

  static CharType GetCharType(char32_t c, bool textRightToLeft);
  /// False for characters the table does not know.
  static bool JoinsNext(char32_t c);
  static bool JoinsPrevious(char32_t c);
  /// Brackets take the text's direction; others the table's, false when unknown.
  static bool IsRightToLeftOrdered(char32_t c, bool textRightToLeft);
  static bool IsNeutral(char32_t c);
  /// The mirrored partner of a bracket or guillemet, or 0.
  static char32_t MirroredPartner(char32_t c);
  /// The table's entry for `c`, or none.
  static const CharacterInfo* Find(char32_t c);

  static bool CharTypesCompatibleForToken(CharType a, CharType b);
  static bool CharTypesCompatibleForRun(CharType a, CharType b);
};

}  // namespace Corvix
