// The profanity filter for user-entered texts such as names. Each listed word becomes one
// Unicode-aware expression that also catches the word with its letters stretched ("aabbc") or
// split by punctuation, digits or underscores ("a.b-c", "a_b_c", "a1b2c"), but only as a whole
// word. The list comes from the component's text asset, one word per line; which texts are
// checked is up to the screens that take them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "platform/resources/Resources.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Corvix {

class BadWordsFinder : public Platform::Component {
 public:
  /// One word per line; blank lines and surrounding white space are ignored.
  std::shared_ptr<const Platform::TextAsset> badWords;
  KEL_FIELDS(badWords)

  /// Around each letter of a word: the letter may repeat, and any run of non-word characters,
  /// digits, underscores or joiners may stand between two letters. ICU counts the zero-width
  /// (non-)joiner as part of a word, yet in Persian it only splits one, so it separates here.
  /// The class has no case; folding one as large as \W costs milliseconds per letter, so it is
  /// switched off there.
  static constexpr std::string_view patternStart = "\\b(";
  static constexpr std::string_view patternBody = "+)((?-i:[\\W|\\d|_\\x{200C}\\x{200D}])*)(";
  static constexpr std::string_view patternEnd = "+)\\b";
  /// Longer lines are not words; an expression's compile time grows faster than its length.
  static constexpr size_t kMaxWordLength = 64;

  using Matcher = std::unique_ptr<const icu::RegexPattern>;

  /// Replaces the list with `words`, each trimmed of surrounding white space.
  static void Initialize(const std::vector<std::string>& words);
  /// Initialize with the lines of a list's text ("\n" or "\r\n" line ends), leaving the list
  /// as it was when no line is there at all.
  static void InitializeFromText(std::string_view text);
  /// Appends the expression of a UTF-8 word; false (logged unless the word is blank) when it is
  /// blank, not UTF-8, too long or does not compile.
  static bool AddBadWord(std::string_view word);
  /// Whether any word of the list occurs in `text`.
  static bool HasBadWord(std::string_view text);
  /// `text` with every match of every word, word after word, replaced by `replaceWith`
  /// (taken literally).
  static std::string Censore(std::string_view text, std::string_view replaceWith);

  /// The expression for a word: every character escaped, so it only ever stands for itself.
  static icu::UnicodeString Expression(const icu::UnicodeString& word);
  /// Compiles and appends an expression; one that does not compile is logged (naming `word`)
  /// and skipped.
  static bool AddExpression(const icu::UnicodeString& expression, std::string_view word);

  /// One compiled expression per word, in list order.
  static const std::vector<Matcher>& badWordMatchers();

 protected:
  void Awake() override;
};

}  // namespace Corvix
