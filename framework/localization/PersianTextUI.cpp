/*
 * Turns text in reading order into joined glyphs laid out for drawing from left to right.
 * ShapeText normalises yeh and cuts the text at newlines; each line is then cut into runs, each
 * run into tokens, and each token into glyphs. Reversal happens separately at those three levels:
 * runs by the line's direction, tokens by the run's, glyphs by the token's. That is how numbers
 * and Latin words stay readable inside a right-to-left line. The shared state is one constant
 * character table, which decides both how a character joins and which way it is ordered.
 */
#include "framework/localization/PersianTextUI.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "platform/ui/Text.h"

namespace Corvix {
namespace {

constexpr char32_t kLam = 0x0644;
constexpr char32_t kAlef = 0x0627;
constexpr char32_t kLamAlef = 0xFEFB;
constexpr char32_t kArabicYeh = 0x064A;
// The table holds only the Persian yeh, so ShapeText swaps the Arabic one before any lookup.
// Without the swap an Arabic yeh would be unknown, count as left-to-right and split its word.
constexpr char32_t kPersianYeh = 0x06CC;
// Has no table entry, so it counts as left-to-right and joins nothing: it ends the run before it,
// and the letter there takes a form that does not reach forward.
constexpr char32_t kZeroWidthNonJoiner = 0x200C;

using CharacterInfo = PersianTextUI::CharacterInfo;
using CharType = PersianTextUI::CharType;

std::unordered_map<char32_t, CharacterInfo> BuildCharInfo() {
  std::unordered_map<char32_t, CharacterInfo> table;
  table.reserve(64);
  // Letter, isolated, initial, medial, final.
  constexpr char32_t kDualJoining[][5] = {
      {0x0628, 0xFE8F, 0xFE91, 0xFE92, 0xFE90}, {0x067E, 0xFB56, 0xFB58, 0xFB59, 0xFB57},
      {0x062A, 0xFE95, 0xFE97, 0xFE98, 0xFE96}, {0x062B, 0xFE99, 0xFE9B, 0xFE9C, 0xFE9A},
      {0x062C, 0xFE9D, 0xFE9F, 0xFEA0, 0xFE9E}, {0x0686, 0xFB7A, 0xFB7C, 0xFB7D, 0xFB7B},
      {0x062D, 0xFEA1, 0xFEA3, 0xFEA4, 0xFEA2}, {0x062E, 0xFEA5, 0xFEA7, 0xFEA8, 0xFEA6},
      {0x0633, 0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2}, {0x0634, 0xFEB5, 0xFEB7, 0xFEB8, 0xFEB6},
      {0x0635, 0xFEB9, 0xFEBB, 0xFEBC, 0xFEBA}, {0x0636, 0xFEBD, 0xFEBF, 0xFEC0, 0xFEBE},
      {0x0637, 0xFEC1, 0xFEC3, 0xFEC4, 0xFEC2}, {0x0638, 0xFEC5, 0xFEC7, 0xFEC8, 0xFEC6},
      {0x0639, 0xFEC9, 0xFECB, 0xFECC, 0xFECA}, {0x063A, 0xFECD, 0xFECF, 0xFED0, 0xFECE},
      {0x0641, 0xFED1, 0xFED3, 0xFED4, 0xFED2}, {0x0642, 0xFED5, 0xFED7, 0xFED8, 0xFED6},
      {0x06A9, 0xFB8E, 0xFB90, 0xFB91, 0xFB8F}, {0x06AF, 0xFB92, 0xFB94, 0xFB95, 0xFB93},
      {0x0644, 0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE}, {0x0645, 0xFEE1, 0xFEE3, 0xFEE4, 0xFEE2},
      {0x0646, 0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6}, {0x0647, 0xFEE9, 0xFEEB, 0xFEEC, 0xFEEA},
      {0x06CC, 0xFBFC, 0xFBFE, 0xFBFF, 0xFBFD}, {0x0626, 0xFE89, 0xFE8B, 0xFE8C, 0xFE8A},
  };
  for (const auto& e : kDualJoining)
    table[e[0]] = CharacterInfo{e[1], e[2], e[3], e[4]};

  // Letter, isolated, final: they never join the next character, so the forms that would
  // join it are the forms that do not.
  constexpr char32_t kRightJoining[][3] = {
      {0x0627, 0xFE8D, 0xFE8E}, {0x0622, 0xFE81, 0xFE82}, {0x062F, 0xFEA9, 0xFEAA},
      {0x0630, 0xFEAB, 0xFEAC}, {0x0631, 0xFEAD, 0xFEAE}, {0x0632, 0xFEAF, 0xFEB0},
      {0x0698, 0xFB8A, 0xFB8B}, {0x0648, 0xFEED, 0xFEEE}, {kLamAlef, 0xFEFB, 0xFEFC},
  };
  for (const auto& e : kRightJoining) {
    CharacterInfo info{e[1], e[1], e[2], e[2]};
    // The letter after one of these sees no joining neighbour before it: in 0x062F 0x0628 the
    // second letter stays isolated, 0xFE8F.
    info.joinsNext = false;
    table[e[0]] = info;
  }

  // Hamza, Arabic comma and semicolon.
  for (char32_t c : {char32_t{0x0621}, char32_t{0x060C}, char32_t{0x061B}}) {
    CharacterInfo info{c, c, c, c};
    // Letters on either side treat these as a gap, but they keep right-to-left ordering, so a
    // comma between two Persian words does not split the run.
    info.joinsNext = info.joinsPrevious = false;
    table[c] = info;
  }

  // Left-to-right ordering keeps the digits of a number in sequence: 12 becomes 0x06F1 0x06F2,
  // even in a right-to-left line. GetGlyph looks the digit up whatever the direction, so digits in
  // left-to-right text turn Persian too.
  for (char32_t d = 0; d <= 9; ++d) {
    const char32_t persian = 0x06F0 + d;
    CharacterInfo info{persian, persian, persian, persian};
    info.joinsNext = info.joinsPrevious = info.rightToLeftOrdering = false;
    table[U'0' + d] = info;
  }
  return table;
}

const std::unordered_map<char32_t, CharacterInfo>& CharInfo() {
  // Built on the first lookup and constant afterwards, so the entry pointers that Find returns
  // stay valid.
  static const std::unordered_map<char32_t, CharacterInfo> table = BuildCharInfo();
  return table;
}

bool IsWeak(CharType t) {
  return t == CharType::Neutral || t == CharType::Space;
}

}  // namespace

// ---- tables ----------------------------------------------------------------------------------

const PersianTextUI::CharacterInfo* PersianTextUI::Find(char32_t c) {
  const auto& table = CharInfo();
  const auto it = table.find(c);
  return it == table.end() ? nullptr : &it->second;
}

bool PersianTextUI::JoinsNext(char32_t c) {
  const CharacterInfo* info = Find(c);
  return info != nullptr && info->joinsNext;
}

bool PersianTextUI::JoinsPrevious(char32_t c) {
  const CharacterInfo* info = Find(c);
  return info != nullptr && info->joinsPrevious;
}

// A result of 0 doubles as the test for "not a bracket" in IsRightToLeftOrdered and GetGlyph. A
// new pair needs a case in each direction.
char32_t PersianTextUI::MirroredPartner(char32_t c) {
  switch (c) {
    case U'(':
      return U')';
    case U')':
      return U'(';
    case U'[':
      return U']';
    case U']':
      return U'[';
    case U'{':
      return U'}';
    case U'}':
      return U'{';
    case U'<':
      return U'>';
    case U'>':
      return U'<';
    case 0x00AB:
      return 0x00BB;
    case 0x00BB:
      return 0x00AB;
    default:
      return 0;
  }
}

bool PersianTextUI::IsRightToLeftOrdered(char32_t c, bool textRightToLeft) {
  // Brackets have no table entry, so without this test they would count as left-to-right even in
  // right-to-left text.
  if (MirroredPartner(c) != 0)
    return textRightToLeft;
  const CharacterInfo* info = Find(c);
  return info != nullptr && info->rightToLeftOrdering;
}

bool PersianTextUI::IsNeutral(char32_t c) {
  switch (c) {
    case U' ':
    case U'.':
    case U':':
    case U';':
    case U'\'':
    case U'"':
    case U'+':
    case U'-':
    case U'*':
    case U'/':
    case U'\\':
    case U'\n':
      return true;
    default:
      return false;
  }
}

PersianTextUI::CharType PersianTextUI::GetCharType(char32_t c, bool textRightToLeft) {
  // Must come before the neutral test, because IsNeutral accepts a space as well; otherwise spaces
  // would be absorbed into tokens instead of separating them.
  if (c == U' ')
    return CharType::Space;
  if (IsNeutral(c))
    return CharType::Neutral;
  // A character that is neither neutral nor in the table, such as a Latin letter, is strongly
  // left-to-right. So is a digit that is already Persian, which therefore orders like a converted
  // one.
  return IsRightToLeftOrdered(c, textRightToLeft) ? CharType::RTL : CharType::LTR;
}

bool PersianTextUI::CharTypesCompatibleForToken(CharType a, CharType b) {
  return a == b || (a == CharType::Neutral && b != CharType::Space) ||
         (b == CharType::Neutral && a != CharType::Space);
}

bool PersianTextUI::CharTypesCompatibleForRun(CharType a, CharType b) {
  if (a == CharType::Space)
    return b == CharType::Space;
  if (a == CharType::Neutral)
    return true;
  return a == b || IsWeak(b);
}

// ---- shaping ---------------------------------------------------------------------------------

std::string PersianTextUI::ShapeText(std::string_view text, bool rightToLeft) {
  if (text.empty())
    return {};
  return ToUtf8(ShapeText(Platform::DecodeUtf8(text), rightToLeft));
}

std::string PersianTextUI::ToUtf8(std::u32string_view text) {
  return Platform::EncodeUtf8(text);
}

std::u32string PersianTextUI::ShapeText(std::u32string_view text, bool rightToLeft) {
  std::u32string source(text);
  std::replace(source.begin(), source.end(), kArabicYeh, kPersianYeh);

  std::u32string out;
  out.reserve(source.size());
  size_t start = 0;
  while (true) {
    // A newline at the end, or two in a row, yields an empty line that shapes to nothing, so the
    // output has as many newlines as the input.
    const size_t end = source.find(U'\n', start);
    const std::u32string_view line =
        std::u32string_view(source).substr(start, end == std::u32string::npos ? end : end - start);
    out += ShapeLine(line, rightToLeft);
    if (end == std::u32string::npos)
      break;
    out += U'\n';
    start = end + 1;
  }
  // The non-joiner did its work by splitting runs and tokens; the renderer must not draw it.
  std::erase(out, kZeroWidthNonJoiner);
  return out;
}

std::u32string PersianTextUI::ShapeLine(std::u32string_view text, bool rightToLeft) {
  std::vector<std::u32string> runs;
  size_t index = 0;
  while (index < text.size()) {
    bool runRightToLeft = false;
    const std::u32string_view run = GetNextRun(text, index, rightToLeft, runRightToLeft);
    runs.push_back(ShapeRun(run, runRightToLeft));
  }
  // In a right-to-left line "(abc)" gives the runs "(", "abc" and ")". The bracket runs come back
  // mirrored as ")" and "(", and reversing the run order makes the line read "(abc)" again.
  if (rightToLeft)
    std::reverse(runs.begin(), runs.end());
  std::u32string out;
  out.reserve(text.size());
  for (const std::u32string& run : runs)
    out += run;
  return out;
}

std::u32string_view PersianTextUI::GetNextRun(std::u32string_view text, size_t& index,
                                              bool textRightToLeft, bool& runRightToLeft) {
  // Needs "index" below the text's length, since a character is read before the loop tests it.
  const size_t start = index;
  CharType type = GetCharType(text[index], textRightToLeft);
  while (index < text.size()) {
    const CharType t2 = GetCharType(text[index], textRightToLeft);
    const bool weak = IsWeak(t2);
    // A run that opens with a space takes spaces only. A strong run passes over spaces and
    // neutrals and stops at a strong character of the other direction.
    if (type == CharType::Space) {
      if (t2 != CharType::Space)
        break;
    } else if (type != CharType::Neutral && t2 != type && !weak) {
      break;
    }
    ++index;
    // A run that starts with neutrals takes the direction of its first strong character.
    if (type == CharType::Neutral && !weak)
      type = t2;
  }

  // Only spaces and neutrals: the text's own direction.
  runRightToLeft = IsWeak(type) ? textRightToLeft : type == CharType::RTL;

  // Neutrals and spaces at the end belong to whatever follows, so the surrounding direction
  // places them.
  auto giveBack = [&](CharType what) {
    // The bound keeps at least one character in the run; an empty run would leave "index" where it
    // was and ShapeLine would never finish.
    while (index > start + 1 && GetCharType(text[index - 1], textRightToLeft) == what)
      --index;
  };
  // Neutrals go back first, then spaces, one pass each. "abc -" loses the dash and then the space,
  // leaving "abc"; "abc- " ends in a space, so only that goes and the dash stays.
  if (type != CharType::Neutral) {
    giveBack(CharType::Neutral);
    if (type != CharType::Space)
      giveBack(CharType::Space);
  } else {
    giveBack(CharType::Space);
  }
  return text.substr(start, index - start);
}

std::u32string PersianTextUI::ShapeRun(std::u32string_view text, bool rightToLeft) {
  std::vector<std::u32string> tokens;
  size_t index = 0;
  while (index < text.size()) {
    CharType type = CharType::LTR;
    const std::u32string_view token = GetNextToken(text, index, rightToLeft, type);
    tokens.push_back(ShapeTokenPersian(token, type == CharType::RTL));
  }
  // Two Persian words give the tokens first word, space, second word; reversed, the first word
  // lands rightmost, where reading starts.
  if (rightToLeft)
    std::reverse(tokens.begin(), tokens.end());
  std::u32string out;
  out.reserve(text.size());
  for (const std::u32string& token : tokens)
    out += token;
  return out;
}

std::u32string_view PersianTextUI::GetNextToken(std::u32string_view text, size_t& index,
                                                bool textRightToLeft, CharType& type) {
  const size_t start = index;
  CharType result = GetCharType(text[index], textRightToLeft);
  while (index < text.size()) {
    const CharType t = GetCharType(text[index], textRightToLeft);
    const CharType b = result;
    // Neutrals stick to the token they touch, so "3.5" is a single left-to-right token and keeps
    // its order. A space ends a token unless the token is itself made of spaces.
    if (t == b || (b == CharType::Neutral && t != CharType::Space)) {
      if (result == CharType::Neutral && (t == CharType::LTR || t == CharType::RTL))
        result = t;
    } else if (!(b != CharType::Space && t == CharType::Neutral)) {
      break;
    }
    ++index;
  }
  // A token of neutrals alone, such as a dash between two spaces, follows the run it sits in.
  if (result == CharType::Neutral)
    result = textRightToLeft ? CharType::RTL : CharType::LTR;
  type = result;
  return text.substr(start, index - start);
}

// Forms are picked in reading order and reversed only at the end. For 0x0633 0x0644 0x0627 0x0645
// the first letter joins forward and becomes 0xFEB3, the middle two merge into 0xFEFC because the
// letter before them joins, and the last stays isolated as 0xFEE1. Reversed, the token is 0xFEE1
// 0xFEFC 0xFEB3.
std::u32string PersianTextUI::ShapeTokenPersian(std::u32string_view token, bool rightToLeft) {
  // Neighbours outside the token read as U+0000, which joins nothing.
  auto at = [&](size_t k) { return k < token.size() ? token[k] : char32_t{0}; };
  std::u32string out;
  out.reserve(token.size());
  size_t k = 0;
  while (k < token.size()) {
    const char32_t prev = k > 0 ? token[k - 1] : 0;
    // Both letters are consumed at once. The next letter then sees the alef as its predecessor,
    // which does not join forward, in agreement with the ligature's own entry.
    if (token[k] == kLam && at(k + 1) == kAlef) {
      out += GetGlyph(kLamAlef, prev, at(k + 2), rightToLeft);
      k += 2;
    } else {
      out += GetGlyph(token[k], prev, at(k + 1), rightToLeft);
      k += 1;
    }
  }
  if (rightToLeft)
    std::reverse(out.begin(), out.end());
  return out;
}

char32_t PersianTextUI::GetGlyph(char32_t c, char32_t prev, char32_t next, bool rightToLeft) {
  if (const CharacterInfo* info = Find(c)) {
    // Only the neighbours' flags are read, not those of "c" itself. This works because entries
    // that cannot join on a side repeat a glyph: an alef before a joining letter picks "initial"
    // and still gets its isolated shape, 0xFE8D.
    const bool p = JoinsNext(prev);
    const bool n = JoinsPrevious(next);
    if (p && n)
      return info->medial;
    if (p)
      return info->final;
    if (n)
      return info->initial;
    return info->isolated;
  }
  // Reached only without a table entry. Reversing a token swaps the places of its brackets, so
  // each must also swap shape to keep enclosing the same text.
  if (rightToLeft) {
    if (const char32_t partner = MirroredPartner(c); partner != 0)
      return partner;
  }
  return c;
}

}  // namespace Corvix
