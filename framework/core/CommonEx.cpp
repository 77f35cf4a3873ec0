/*
 * Parses, measures and rewrites texts that may be missing. None has an empty view, so it is
 * handled like an empty text except in CleanFromCode, which tells the two apart. ToInt and ToFloat
 * share one parser that trims, drops a plus sign and requires the whole rest to be a number; bad
 * input gives the default, not an exception.
 */
#include "framework/core/CommonEx.h"

#include <charconv>
#include <system_error>

#include "framework/core/Core.h"

namespace Corvix {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

/// from_chars takes no '+'; the device's parser does.
std::string_view DropPlus(std::string_view text) {
  // "+5" becomes "5", while "+-5" and a lone "+" stay whole, so from_chars rejects them and the
  // caller gets its default.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  return text;
}

template <class T>
T ParseWhole(NullableText text, T defaultValue) {
  const std::string_view digits = DropPlus(TrimBlanks(text.view()));
  if (digits.empty())
    return defaultValue;
  T value{};
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars stops at the first character that does not fit: "12px" yields 12 with ptr at the
  // "p", so success alone is not enough.
  if (ec != std::errc() || ptr != end)
    return defaultValue;
  return value;
}

}  // namespace

bool CommonEx::HasContent(NullableText text, int minLength) {
  if (text.view().empty())
    return false;
  // Characters, not bytes: UTF-8 continuation bytes do not start one.
  int characters = 0;
  for (const char c : text.view()) {
    // In "é", bytes C3 A9, C3 masks to C0 and counts while A9 masks to 80 and does not: one
    // character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++characters;
  }
  return characters >= minLength;
}

std::vector<uint8_t> CommonEx::GetBytes(NullableText text) {
  const std::string_view bytes = text.view();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool CommonEx::ToBoolean(NullableText text) {
  constexpr std::string_view kTrue = "true";
  const std::string_view t = text.view();
  // The equal length also keeps kTrue[i] in range in the loop.
  if (t.size() != kTrue.size())
    return false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char lower = t[i] >= 'A' && t[i] <= 'Z' ? static_cast<char>(t[i] - 'A' + 'a') : t[i];
    if (lower != kTrue[i])
      return false;
  }
  return true;
}

int CommonEx::ToInt(NullableText text, int defaultValue) {
  return ParseWhole(text, defaultValue);
}

float CommonEx::ToFloat(NullableText text, float defaultValue) {
  return ParseWhole(text, defaultValue);
}

std::string CommonEx::GetWithoutBOM(NullableText text) {
  std::string_view t = text.view();
  if (t.starts_with(kBom))
    t.remove_prefix(kBom.size());
  return std::string(t);
}

std::string CommonEx::ComputeMD5(std::string_view str, std::string_view salt) {
  return Core::ComputeMD5(str, salt);
}

std::optional<std::string> CommonEx::CleanFromCode(NullableText text) {
  if (text.null())
    return std::nullopt;
  std::string cleaned(text.view());
  for (char& c : cleaned) {
    if (c == '"')
      c = '\'';
  }
  return cleaned;
}

std::string CommonEx::Format(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const size_t close = text.find('}', i);
      if (close != std::string::npos && close > i + 1) {
        const std::string number = text.substr(i + 1, close - i - 1);
        // At most five digits keep std::stoul from overflowing and throwing.
        if (number.find_first_not_of("0123456789") == std::string::npos && number.size() < 6) {
          const size_t index = std::stoul(number);
          if (index < args.size()) {
            out += args[index];
            // Going on from the closing brace means inserted text is not scanned again, so an
            // argument that itself contains "{0}" appears literally.
            i = close;
            continue;
          }
        }
      }
    }
    // A brace that starts no usable placeholder is copied alone: with two arguments, "{0}/{7}"
    // gives the first argument followed by "/{7}".
    out += text[i];
  }
  return out;
}

}  // namespace Corvix
