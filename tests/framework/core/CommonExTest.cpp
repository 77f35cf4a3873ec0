/*
 * Covers the small helpers of CommonEx: parsing text with a default, text and list checks, byte
 * and digest conversion, shuffling, random picks, calling handlers and casting. Many cases pass an
 * absent value, an empty one or a broken one, because the helpers answer these with a default or
 * an empty result and do not throw. Where a helper reports a problem, a LogCapture opened at the
 * start of the test collects it. Random results are made repeatable with a picker function or a
 * fixed seed.
 */
#include "framework/core/CommonEx.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "platform/events/Event.h"
#include "platform/random/Random.h"

namespace {

using Corvix::CommonEx;
using Corvix::NullableText;

// Absent text, as distinct from empty text; most helpers treat the two alike, but CleanFromCode
// keeps absent as absent.
const std::optional<std::string> kNone;

TEST(CommonExTest, ToIntAndToFloatParseTheWholeTextOrGiveTheDefault) {
  struct IntCase {
    std::optional<std::string> text;
    int defaultValue;
    int expected;
  };
  // Spaces around the number and one sign are accepted, but the rest must be digits to the end. A
  // number too large for int, such as 99999999999, gives the default and is not clipped, while
  // 2147483647, the largest int, still parses.
  const IntCase ints[] = {
      {"12", 5, 12},
      {"12a", 5, 5},
      {"", 5, 5},
      {kNone, 5, 5},
      {" -7 ", 0, -7},
      {"+3", 0, 3},
      {"1.5", 9, 9},
      {"a12", 9, 9},
      {"99999999999", 4, 4},
      {"+-3", 4, 4},
      {"2147483647", 0, 2147483647},
  };
  for (const auto& c : ints) {
    // An absent text has no value to print, so a failure shows a placeholder for it.
    EXPECT_EQ(CommonEx::ToInt(c.text, c.defaultValue), c.expected)
        << "text \"" << c.text.value_or("<none>") << "\"";
  }

  struct FloatCase {
    std::optional<std::string> text;
    float expected;
  };
  // The default is -1, which none of the valid texts produce. An exponent and a trailing newline
  // are fine; a decimal comma is not.
  const FloatCase floats[] = {
      {"1.5", 1.5f}, {"-2e3", -2000.0f}, {" 0.25\n", 0.25f}, {"1.5x", -1.0f},
      {"", -1.0f},   {kNone, -1.0f},     {"1,5", -1.0f},     {".", -1.0f},
  };
  for (const auto& c : floats) {
    EXPECT_FLOAT_EQ(CommonEx::ToFloat(c.text, -1.0f), c.expected)
        << "text \"" << c.text.value_or("<none>") << "\"";
  }
}

TEST(CommonExTest, ToBooleanIsTrueOnlyForTrueInAnyCase) {
  EXPECT_TRUE(CommonEx::ToBoolean("TRUE"));
  EXPECT_TRUE(CommonEx::ToBoolean("True"));
  EXPECT_TRUE(CommonEx::ToBoolean(std::string("true")));
  // Unlike the number parsers, this one does not trim: "true " with a space is false.
  for (const auto& text : {std::optional<std::string>("true "), std::optional<std::string>("1"),
                           std::optional<std::string>("yes"), std::optional<std::string>(""),
                           std::optional<std::string>("truex"), kNone}) {
    EXPECT_FALSE(CommonEx::ToBoolean(text)) << text.value_or("<none>");
  }
}

TEST(CommonExTest, GetWithoutBOMDropsOneLeadingMarkOnly) {
  // The three bytes of the UTF-8 byte order mark.
  const std::string bom = "\xEF\xBB\xBF";
  EXPECT_EQ(CommonEx::GetWithoutBOM(kNone), "");
  EXPECT_EQ(CommonEx::GetWithoutBOM(nullptr), "");
  EXPECT_EQ(CommonEx::GetWithoutBOM(""), "");
  EXPECT_EQ(CommonEx::GetWithoutBOM(bom), "");
  EXPECT_EQ(CommonEx::GetWithoutBOM(bom + "{\"a\":1}"), "{\"a\":1}");
  // The second mark is kept as content, and so is one that is not at the start.
  EXPECT_EQ(CommonEx::GetWithoutBOM(bom + bom + "x"), bom + "x");
  EXPECT_EQ(CommonEx::GetWithoutBOM("x" + bom), "x" + bom);
  EXPECT_EQ(CommonEx::GetWithoutBOM("\xEF\xBB"), "\xEF\xBB") << "a cut-off mark is text";
}

TEST(CommonExTest, TextChecksTreatNoneAsEmptyAndCountCharacters) {
  const std::string persian = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // four letters, eight bytes
  EXPECT_FALSE(CommonEx::HasContent(kNone));
  EXPECT_FALSE(CommonEx::HasContent(""));
  EXPECT_TRUE(CommonEx::HasContent("a"));
  EXPECT_TRUE(CommonEx::HasContent("abc", 3));
  EXPECT_FALSE(CommonEx::HasContent("abc", 4));
  // The length is counted in characters: four letters pass a minimum of 4 and fail 5, although
  // they take eight bytes.
  EXPECT_TRUE(CommonEx::HasContent(persian, 4));
  EXPECT_FALSE(CommonEx::HasContent(persian, 5));

  // Pointers may be null for text and lists alike; the typed variable and the cast below choose
  // the overload.
  const std::string* missing = nullptr;
  const std::vector<int> noItems;
  const std::vector<int> items{1};
  EXPECT_TRUE(CommonEx::IsNullOrEmpty(missing));
  EXPECT_TRUE(CommonEx::IsNullOrEmpty(kNone));
  EXPECT_TRUE(CommonEx::IsNullOrEmpty(std::string()));
  EXPECT_FALSE(CommonEx::IsNullOrEmpty("x"));
  EXPECT_TRUE(CommonEx::IsNullOrEmpty(noItems));
  EXPECT_TRUE(CommonEx::IsNullOrEmpty(static_cast<const std::vector<int>*>(nullptr)));
  EXPECT_FALSE(CommonEx::IsNullOrEmpty(items));
  EXPECT_FALSE(CommonEx::IsNullOrEmpty(&items));
}

TEST(CommonExTest, BytesQuotesAndDigest) {
  // Bytes are copied as they are, so the two-byte UTF-8 letter stays C3 A9.
  EXPECT_EQ(CommonEx::GetBytes("a\xC3\xA9"), (std::vector<uint8_t>{0x61, 0xC3, 0xA9}));
  EXPECT_TRUE(CommonEx::GetBytes(kNone).empty());

  EXPECT_EQ(CommonEx::CleanFromCode(kNone), std::nullopt);
  // Double quotes become single ones, and single quotes already there stay.
  EXPECT_EQ(CommonEx::CleanFromCode("say \"hi\" 'there'"), "say 'hi' 'there'");

  // The salt goes after the text: MD5("abc").
  EXPECT_EQ(CommonEx::ComputeMD5("a", "bc"), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(CommonExTest, ShuffleSwapsTheLastOpenSlotWithThePickedOne) {
  std::vector<int> asked;
  std::vector<char> list{'a', 'b', 'c', 'd'};
  // The picker is told how many slots are open and returns an index below that number. Always
  // answering 0 makes the result predictable, and the recorded questions show that the last single
  // slot is never asked about.
  auto& result = CommonEx::Shuffle(list, [&asked](int n) {
    asked.push_back(n);
    return 0;
  });
  EXPECT_EQ(&result, &list) << "shuffles in place and returns the list";
  EXPECT_EQ(asked, (std::vector<int>{4, 3, 2}));
  // n=4: swap 0,3 → d b c a; n=3: swap 0,2 → c b d a; n=2: swap 0,1 → b c d a.
  EXPECT_EQ(list, (std::vector<char>{'b', 'c', 'd', 'a'}));

  // One element has nothing to swap with, so the picker must not be called.
  std::vector<int> one{7};
  bool called = false;
  CommonEx::Shuffle(one, [&called](int) {
    called = true;
    return 0;
  });
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_FALSE(called);

  std::vector<int> many{1, 2, 3, 4, 5, 6, 7, 8};
  CommonEx::Shuffle(many);
  // The built-in random order is unknown, so sorting checks only that no element was lost or
  // doubled.
  std::sort(many.begin(), many.end());
  EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CommonExTest, ShuffleStopsOnABadPickInsteadOfReadingOutside) {
  KelTest::LogCapture log;
  std::vector<int> list{1, 2, 3};
  // Returning n is one past the last valid index, n - 1. The first such pick ends the shuffle, so
  // the list is unchanged and there is one report, not one for each round.
  CommonEx::Shuffle(list, [](int n) { return n; });
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(log.Problems().size(), 1u);
  EXPECT_NE(log.Problems()[0].find("[CommonEx]"), std::string::npos);
}

TEST(CommonExTest, LastOneAndRandomOneOfEmptyListsGiveNoneOrTheDefault) {
  EXPECT_EQ(CommonEx::LastOne(std::vector<int>{}), std::nullopt);
  EXPECT_EQ(CommonEx::LastOne(std::vector<int>{1, 2, 3}), 3);

  const std::vector<std::string> empty;
  EXPECT_EQ(CommonEx::RandomOne(empty, "none"), "none");
  // A null list is treated like an empty one and gives the default.
  EXPECT_EQ(CommonEx::RandomOne(static_cast<const std::vector<std::string>*>(nullptr), "none"),
            "none");

  // The pick is a full-range draw modulo the count, so a replay with the same seed repeats it.
  const std::vector<std::string> list{"a", "b", "c"};
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    Platform::Random::InitState(seed);
    // This draw predicts the pick: seeding again with the same value makes RandomOne see the same
    // number. It therefore has to be the first draw RandomOne makes, with the same range.
    const int draw = Platform::Random::Range(0, INT_MAX);
    Platform::Random::InitState(seed);
    EXPECT_EQ(CommonEx::RandomOne(list, "none"), list[static_cast<size_t>(draw) % list.size()]);
  }
}

TEST(CommonExTest, SafeInvokeRunsEveryHandlerAndLogsTheOneThatThrows) {
  KelTest::LogCapture log;
  Platform::Event<int, const std::string&> event;
  std::vector<std::string> calls;
  event.Subscribe(
      [&](int n, const std::string& s) { calls.push_back("1:" + std::to_string(n) + s); });
  // The failing handler sits in the middle, so the third call proves that the exception did not
  // stop the rest.
  event.Subscribe([](int, const std::string&) { throw std::runtime_error("boom"); });
  event.Subscribe(
      [&](int n, const std::string& s) { calls.push_back("3:" + std::to_string(n) + s); });
  CommonEx::SafeInvoke(event, 4, "x");
  EXPECT_EQ(calls, (std::vector<std::string>{"1:4x", "3:4x"}));
  ASSERT_EQ(log.Problems().size(), 1u);
  EXPECT_NE(log.Problems()[0].find("boom"), std::string::npos);

  Platform::Event<> silent;
  CommonEx::SafeInvoke(silent);

  // Calling an empty std::function directly would throw std::bad_function_call; here it does
  // nothing.
  std::function<void(int)> none;
  CommonEx::SafeInvoke(none, 1);
  int got = 0;
  std::function<void(int)> single = [&got](int v) { got = v; };
  CommonEx::SafeInvoke(single, 9);
  EXPECT_EQ(got, 9);
  std::function<void()> throwing = [] { throw std::logic_error("single failed"); };
  EXPECT_NO_THROW(CommonEx::SafeInvoke(throwing));
  // The capture has been open since the start of the test, so the earlier failure is still counted
  // and this one is at index 1.
  ASSERT_EQ(log.Problems().size(), 2u);
  EXPECT_NE(log.Problems()[1].find("single failed"), std::string::npos);
}

// The virtual destructor gives the types run-time type information, without which a checked
// downcast does not compile.
struct Animal {
  virtual ~Animal() = default;
};
struct Dog : Animal {};
struct Cat : Animal {};

TEST(CommonExTest, AsCastsOrGivesNone) {
  Dog dog;
  Animal* animal = &dog;
  Animal* missing = nullptr;
  EXPECT_EQ(CommonEx::As<Dog>(animal), &dog);
  EXPECT_EQ(CommonEx::As<Cat>(animal), nullptr);
  EXPECT_EQ(CommonEx::As<Dog>(missing), nullptr);
  // A reference can be cast too, and the result is again a pointer, so a failed cast can be told
  // by null.
  EXPECT_EQ(CommonEx::As<Dog>(*animal), &dog);
}

}  // namespace
