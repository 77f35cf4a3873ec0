// Typed and loaded texts through the Persian shaper, both directions. Whatever the bytes, the
// result is valid UTF-8, keeps every line in place, holds no Arabic yeh and no zero-width
// non-joiner, and each line loses exactly its non-joiners and one character per lam + alef.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "framework/localization/PersianTextUI.h"
#include "platform/ui/Text.h"

namespace {

using Corvix::PersianTextUI;
using KelFuzz::Expect;

std::vector<std::u32string_view> Lines(std::u32string_view text) {
  std::vector<std::u32string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(U'\n', start);
    lines.push_back(text.substr(start, end == std::u32string_view::npos ? end : end - start));
    if (end == std::u32string_view::npos)
      return lines;
    start = end + 1;
  }
}

size_t ShapedLength(std::u32string_view line) {
  size_t length = line.size();
  for (size_t k = 0; k < line.size(); ++k) {
    if (line[k] == 0x200C || (line[k] == 0x0644 && k + 1 < line.size() && line[k + 1] == 0x0627))
      --length;
  }
  return length;
}

void Check(std::string_view bytes, bool rightToLeft) {
  const std::string shaped = PersianTextUI::ShapeText(bytes, rightToLeft);
  const std::u32string out = Platform::DecodeUtf8(shaped);
  Expect(PersianTextUI::ToUtf8(out) == shaped, "the shaped text is valid UTF-8");
  Expect(std::find(out.begin(), out.end(), char32_t{0x200C}) == out.end(),
         "no zero-width non-joiner is left");
  Expect(std::find(out.begin(), out.end(), char32_t{0x064A}) == out.end(), "no Arabic yeh is left");
  const std::u32string in = Platform::DecodeUtf8(bytes);
  const std::vector<std::u32string_view> before = Lines(in);
  const std::vector<std::u32string_view> after = Lines(out);
  Expect(before.size() == after.size(), "every line stays a line");
  for (size_t i = 0; i < before.size() && i < after.size(); ++i)
    Expect(after[i].size() == ShapedLength(before[i]), "a line keeps all but what joins");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = KelFuzz::AsText(data, size);
  Check(bytes, true);
  Check(bytes, false);
  return 0;
}
