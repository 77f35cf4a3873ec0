// The bad-word list and the texts it is used on. Input: the list's text, a zero byte, then a
// text to test. Whatever the bytes, loading and searching end, and a text the list does not
// find comes back from the censor unchanged.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "framework/localization/BadWordsFinder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Corvix::BadWordsFinder;
  const std::string_view input = KelFuzz::AsText(data, size);
  const size_t split = input.find('\0');
  const std::string_view list = input.substr(0, split);
  const std::string_view text =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  BadWordsFinder::Initialize({});
  BadWordsFinder::InitializeFromText(list);
  KelFuzz::Expect(BadWordsFinder::badWordMatchers().size() <= list.size(),
                  "no more expressions than lines");
  const bool found = BadWordsFinder::HasBadWord(text);
  const std::string censored = BadWordsFinder::Censore(text, "*");
  if (!found)
    KelFuzz::Expect(censored == text, "a text without bad words is left as it was");
  return 0;
}
