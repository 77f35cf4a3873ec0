/*
 * Builds one case-insensitive ICU pattern per accepted word and runs the patterns over texts.
 * Words come in through Initialize or InitializeFromText, pass AddBadWord's checks for UTF-8,
 * blankness and length, are turned into an escaped expression and compiled by AddExpression.
 * HasBadWord and Censore then go through the patterns in list order on a UTF-16 copy of the text.
 * The list is one static vector without a lock, so it must not change while another thread
 * searches.
 */
#include "framework/localization/BadWordsFinder.h"

#include <cstdio>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/log/Log.h"

namespace Corvix {
namespace {

/// ICU's step budget for one search (its units are roughly milliseconds): a word made of
/// punctuation can backtrack for ages over a long run of punctuation, and a name is never long.
constexpr int32_t kTimeLimit = 100;

// Local to the function, so the list exists from the first call, whatever order other statics are
// built in.
std::vector<BadWordsFinder::Matcher>& Matchers() {
  static std::vector<BadWordsFinder::Matcher> matchers;
  return matchers;
}

bool IsSpace(UChar32 c) {
  // A byte-order mark opens some saved lists; it is no part of the first word.
  return u_isUWhiteSpace(c) || c == 0xFEFF;
}

/// The word's characters without surrounding white space; none when it is not UTF-8.
std::optional<icu::UnicodeString> Decode(std::string_view word) {
  icu::UnicodeString decoded;
  const auto* bytes = reinterpret_cast<const uint8_t*>(word.data());
  const auto length = static_cast<int32_t>(word.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // U8_NEXT moves `i` past the bytes it reads and gives a negative `c` for a malformed sequence,
    // so one bad byte rejects the whole word.
    U8_NEXT(bytes, i, length, c);
    if (c < 0)
      return std::nullopt;
    decoded.append(c);
  }
  int32_t start = 0;
  while (start < decoded.length() && IsSpace(decoded.char32At(start)))
    start = decoded.moveIndex32(start, 1);
  int32_t end = decoded.length();
  // The `end > start` test keeps a word of nothing but white space from running past its start; it
  // comes out empty, which AddBadWord rejects.
  while (end > start && IsSpace(decoded.char32At(decoded.moveIndex32(end, -1))))
    end = decoded.moveIndex32(end, -1);
  return icu::UnicodeString(decoded, start, end - start);
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

/// Replacement text for ICU's replaceAll, which reads "$1" and "\" as instructions.
icu::UnicodeString Literal(std::string_view text) {
  const icu::UnicodeString raw = icu::UnicodeString::fromUTF8(text);
  icu::UnicodeString quoted;
  // Going by UTF-16 unit is enough: both special characters are single units, and surrogate halves
  // are copied in order. "a$1" becomes "a\$1".
  for (int32_t i = 0; i < raw.length(); ++i) {
    const char16_t c = raw.charAt(i);
    if (c == u'\\' || c == u'$')
      quoted.append(u'\\');
    quoted.append(c);
  }
  return quoted;
}

// The matcher refers to `text` instead of copying it, so the string must outlive the matcher and
// stay unchanged while it searches. Null means the failure is already logged, and callers go on to
// the next word.
std::unique_ptr<icu::RegexMatcher> Search(const BadWordsFinder::Matcher& pattern,
                                          const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
  if (U_SUCCESS(status))
    matcher->setTimeLimit(kTimeLimit, status);
  if (U_FAILURE(status)) {
    Platform::Log::Error(std::string("[BadWords] Can't search a text: ") + u_errorName(status));
    return nullptr;
  }
  return matcher;
}

void ReportSearchFailure(UErrorCode status, size_t index, const icu::UnicodeString& text) {
  Platform::Log::Warning("[BadWords] Gave up searching a text of " +
                         std::to_string(text.countChar32()) + " characters for word " +
                         std::to_string(index + 1) + " of the list: " + u_errorName(status));
}

}  // namespace

const std::vector<BadWordsFinder::Matcher>& BadWordsFinder::badWordMatchers() {
  return Matchers();
}

void BadWordsFinder::Initialize(const std::vector<std::string>& words) {
  Matchers().clear();
  for (const std::string& word : words)
    AddBadWord(word);
}

bool BadWordsFinder::AddBadWord(std::string_view word) {
  const std::optional<icu::UnicodeString> decoded = Decode(word);
  if (!decoded) {
    Platform::Log::Warning("[BadWords] A word of " + std::to_string(word.size()) +
                           " bytes is not UTF-8; skipped");
    return false;
  }
  if (decoded->isEmpty())
    return false;
  // Counts code points, so a character stored as a surrogate pair counts once.
  if (static_cast<size_t>(decoded->countChar32()) > kMaxWordLength) {
    Platform::Log::Warning("[BadWords] A line of " + std::to_string(decoded->countChar32()) +
                           " characters is too long for a word; skipped");
    return false;
  }
  return AddExpression(Expression(*decoded), Utf8(*decoded));
}

// For "ab" the result is \b(\x{61}+), a group for the separators, then (\x{62}+)\b: the body
// closes one letter's group and opens the next. An empty word would leave a "+" with nothing to
// repeat, so AddBadWord turns it away first.
icu::UnicodeString BadWordsFinder::Expression(const icu::UnicodeString& word) {
  icu::UnicodeString expression = icu::UnicodeString::fromUTF8(patternStart);
  const icu::UnicodeString body = icu::UnicodeString::fromUTF8(patternBody);
  // Steps by code point, so a character outside the basic plane becomes one escape and not two
  // surrogate halves.
  for (int32_t i = 0; i < word.length(); i = word.moveIndex32(i, 1)) {
    if (i > 0)
      expression += body;
    // \x{…} is a literal in every context, letters and metacharacters alike.
    char escaped[16];
    // The longest escape, \x{10FFFF}, takes 10 characters and a terminator, which fits the 16.
    std::snprintf(escaped, sizeof escaped, "\\x{%X}", static_cast<unsigned>(word.char32At(i)));
    expression += icu::UnicodeString::fromUTF8(escaped);
  }
  expression += icu::UnicodeString::fromUTF8(patternEnd);
  return expression;
}

bool BadWordsFinder::AddExpression(const icu::UnicodeString& expression, std::string_view word) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
      expression, UREGEX_CASE_INSENSITIVE | UREGEX_MULTILINE, where, status));
  if (U_FAILURE(status) || pattern == nullptr) {
    Platform::Log::Warning("[BadWords] \"" + std::string(word) + "\" does not compile (" +
                           u_errorName(status) + " at offset " + std::to_string(where.offset) +
                           "); skipped");
    return false;
  }
  Matchers().push_back(std::move(pattern));
  return true;
}

// A word whose search fails counts as not found and the later words are still tried, so false can
// also follow a search that gave up.
bool BadWordsFinder::HasBadWord(std::string_view text) {
  if (Matchers().empty())
    return false;
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  for (size_t i = 0; i < Matchers().size(); ++i) {
    const auto matcher = Search(Matchers()[i], input);
    if (!matcher)
      continue;
    UErrorCode status = U_ZERO_ERROR;
    if (matcher->find(0, status) && U_SUCCESS(status))
      return true;
    if (U_FAILURE(status))
      ReportSearchFailure(status, i, input);
  }
  return false;
}

// A word searches what the words before it left, so a replacement that contains a later word is
// itself replaced. A word whose search fails leaves the text as it stood.
std::string BadWordsFinder::Censore(std::string_view text, std::string_view replaceWith) {
  if (Matchers().empty())
    return std::string(text);
  const icu::UnicodeString replacement = Literal(replaceWith);
  icu::UnicodeString result = icu::UnicodeString::fromUTF8(text);
  bool replaced = false;
  for (size_t i = 0; i < Matchers().size(); ++i) {
    const auto matcher = Search(Matchers()[i], result);
    if (!matcher)
      continue;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString next = matcher->replaceAll(replacement, status);
    if (U_FAILURE(status)) {
      ReportSearchFailure(status, i, result);
      continue;
    }
    if (next != result) {
      // Assigned after replaceAll has finished, because the matcher reads `result` until then.
      result = std::move(next);
      replaced = true;
    }
  }
  // Untouched texts come back byte for byte, even ones that are not valid UTF-8.
  return replaced ? Utf8(result) : std::string(text);
}

void BadWordsFinder::Awake() {
  if (badWords)
    InitializeFromText(badWords->text);
}

// "ab\r\n\ncd" gives the lines "ab" and "cd". A line of spaces still counts as a line, so it makes
// Initialize clear the list although AddBadWord then drops it.
void BadWordsFinder::InitializeFromText(std::string_view text) {
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!line.empty())
      lines.emplace_back(line);
    // For a final line end, `end + 1` equals the size and substr gives an empty view, which ends
    // the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (!lines.empty())
    Initialize(lines);
}

}  // namespace Corvix
