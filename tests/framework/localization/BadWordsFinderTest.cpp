/*
 * Checks the static word filter along two routes: word lists handed straight to Initialize, and
 * lists that a scene component reads from a text asset. A test installs a list, then asks
 * HasBadWord for a verdict or Censore for a rewritten text, and reads badWordMatchers to learn how
 * many entries were accepted. The list is static and outlives each test, so both fixtures empty it
 * in their destructors; otherwise one test's words would still be found in the next. Where an
 * entry or a search is expected to be refused, a LogCapture is created before that step so its
 * line is caught.
 */
#include "framework/localization/BadWordsFinder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "platform/prefab/Prefab.h"

namespace {

using Corvix::BadWordsFinder;

// Joins the captured lines into one string for a failure message, so a wrong count also shows what
// was logged.
std::string Problems(const KelTest::LogCapture& log) {
  std::string all;
  for (const std::string& line : log.Problems())
    all += line + "\n";
  return all;
}

class BadWordsFinderTest : public ::testing::Test {
 protected:
  ~BadWordsFinderTest() override { BadWordsFinder::Initialize({}); }
};

struct Case {
  const char* text;
  bool bad;
};

TEST_F(BadWordsFinderTest, FindsWholeWordsStretchedOrSplit) {
  // The two-letter Persian word begins خرید and ends آخر, so those two rows fail if a match is
  // accepted inside a longer word.
  BadWordsFinder::Initialize({"abc", "احمق", "خر", "q"});
  const Case cases[] = {
      // Stretched, split by punctuation, underscores, digits or spaces, in any case.
      {"abc", true},
      {"aabbc", true},
      {"a.b-c", true},
      {"A_B_C", true},
      {"a1b2c", true},
      {"a b  c", true},
      {"AbC", true},
      {"you are abc!", true},
      {"(abc)", true},
      // Only whole words: nothing glued on at either end, no letter missing.
      {"abcd", false},
      {"xabc", false},
      {"ab", false},
      {"acb", false},
      {"a-x-b-c", false},
      {"hello", false},
      {"", false},
      // Persian, with its own digits and the zero-width non-joiner as separators.
      {"احمق", true},
      {"تو احمق هستی", true},
      {"احمققققق", true},
      {"اح.مق", true},
      {"اح_مق", true},
      {"اح۱۲مق", true},
      {"اح\u200cمق", true},
      {"احمقانه", false},
      {"خرید", false},
      {"آخر", false},
      {"خ ر", true},
      // One letter repeats and stands alone.
      {"q", true},
      {"qqq", true},
      {"qa", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BadWordsFinder::HasBadWord(c.text), c.bad) << c.text;
}

TEST_F(BadWordsFinderTest, MetacharactersInAWordStandForThemselves) {
  KelTest::LogCapture log;
  // Each word holds a character with a meaning in regular expressions. Read as a pattern, r+s
  // would accept "rrs" and a.b would accept "axb"; taken literally, the sign has to be present and
  // may be stretched like a letter, so "a..b" matches.
  BadWordsFinder::Initialize({"a.b", "x|y", "m(n", "r+s", "u\\d"});
  // Five matchers for five words means none was refused; m(n left unescaped would be an unclosed
  // group and would not compile.
  EXPECT_EQ(BadWordsFinder::badWordMatchers().size(), 5u) << Problems(log);
  const Case cases[] = {
      {"a.b", true},  {"a..b", true}, {"axb", false}, {"ab", false}, {"x|y", true},
      {"x", false},   {"y", false},   {"m(n", true},  {"mn", false}, {"r+s", true},
      {"rrs", false}, {"u\\d", true}, {"u1", false},  {"ud", false}, {"u\\\\dd", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BadWordsFinder::HasBadWord(c.text), c.bad) << c.text;
}

TEST_F(BadWordsFinderTest, CensoreReplacesEveryWholeMatch) {
  BadWordsFinder::Initialize({"abc", "احمق"});
  struct Replacement {
    const char* text;
    const char* replaceWith;
    const char* expected;
  };
  // Separators inside a match go with it while those around it stay: "abc, aabbcc and A-B-C" keeps
  // its comma and spaces but loses the hyphens, giving "#, # and #".
  const Replacement cases[] = {
      {"hello a.b.c world", "***", "hello *** world"},
      {"abc, aabbcc and A-B-C", "#", "#, # and #"},
      {"abcd stays, abc goes", "*", "abcd stays, * goes"},
      {"تو احمق هستی", "***", "تو *** هستی"},
      {"nothing here", "***", "nothing here"},
      // The replacement is plain text, not a back-reference.
      {"abc", "$1\\", "$1\\"},
      {"abc", "", ""},
  };
  for (const Replacement& c : cases)
    EXPECT_EQ(BadWordsFinder::Censore(c.text, c.replaceWith), c.expected) << c.text;
}

TEST_F(BadWordsFinderTest, CensoreAppliesTheWordsInTurnToTheResult) {
  // The list order decides the result: abc becomes [bad], then bad becomes [bad] inside those
  // brackets. The text just inserted is not searched again for the same word, or the brackets
  // would nest without end.
  BadWordsFinder::Initialize({"abc", "bad"});
  // The first word's replacement holds the second word, which is then replaced in turn.
  EXPECT_EQ(BadWordsFinder::Censore("abc", "[bad]"), "[[bad]]");
}

TEST_F(BadWordsFinderTest, AnEmptyListFindsNothingAndChangesNothing) {
  BadWordsFinder::Initialize({"abc"});
  // A second Initialize replaces the first list instead of adding to it.
  BadWordsFinder::Initialize({});
  EXPECT_TRUE(BadWordsFinder::badWordMatchers().empty());
  EXPECT_FALSE(BadWordsFinder::HasBadWord("abc"));
  // The byte \xff is not valid UTF-8. Getting it back shows that the text is not returned through
  // a decode and encode, which would turn it into a replacement character.
  EXPECT_EQ(BadWordsFinder::Censore("abc \xff", "*"), "abc \xff");
}

TEST_F(BadWordsFinderTest, AnUntouchedTextComesBackByteForByte) {
  BadWordsFinder::Initialize({"abc"});
  // Unlike the empty-list case, a matcher does run here. It finds nothing, since abcd is a longer
  // word, and the original bytes come back instead of the converted copy.
  EXPECT_EQ(BadWordsFinder::Censore("caf\xff abcd", "*"), "caf\xff abcd");
}

TEST_F(BadWordsFinderTest, BadLinesAreSkippedAndTheRestStillWork) {
  KelTest::LogCapture log;
  const std::string tooLong(BadWordsFinder::kMaxWordLength + 1, 'z');
  std::string longest;
  // The letters run from a to z and start again at a, so no two neighbours are equal. This word
  // sits exactly at the length limit, and tooLong is one past it.
  for (size_t i = 0; i < BadWordsFinder::kMaxWordLength; ++i)
    longest += static_cast<char>('a' + i % 26);
  // The literal with the overlong slash is split before d because a hex escape would otherwise
  // take d as one more digit.
  BadWordsFinder::Initialize({
      "  abc\t", "", " \t ",
      "\xff",  // not UTF-8
      "b\xc0\xaf"
      "d",             // an overlong '/'
      "\xe2\x82",      // cut short
      "\xed\xa0\x80",  // a surrogate
      tooLong, longest,
      "\xc2\xa0 احمق \xc2\xa0",  // no-break spaces around it
  });
  // Of the ten entries three are kept: abc, longest and the Persian word, the first and last after
  // trimming. Four malformed entries and tooLong log one line each, which makes five, and the two
  // blank ones are dropped silently.
  EXPECT_EQ(BadWordsFinder::badWordMatchers().size(), 3u);
  EXPECT_EQ(log.Problems().size(), 5u) << Problems(log);
  EXPECT_TRUE(BadWordsFinder::HasBadWord("an abc"));
  EXPECT_TRUE(BadWordsFinder::HasBadWord(longest));
  EXPECT_TRUE(BadWordsFinder::HasBadWord("احمق"));
  EXPECT_FALSE(BadWordsFinder::HasBadWord(tooLong));
}

TEST_F(BadWordsFinderTest, AnExpressionThatDoesNotCompileIsSkipped) {
  BadWordsFinder::Initialize({"abc"});
  KelTest::LogCapture log;
  // AddExpression takes a finished expression, so the unclosed group reaches the regex compiler.
  // It returns false, and its second argument is the name that the log line quotes.
  EXPECT_FALSE(BadWordsFinder::AddExpression(icu::UnicodeString(u"\\b(a+"), "broken"));
  ASSERT_EQ(log.Problems().size(), 1u);
  EXPECT_NE(log.Problems()[0].find("\"broken\" does not compile"), std::string::npos)
      << log.Problems()[0];
  // AddBadWord appends: the one matcher from Initialize plus this one makes two, and the refused
  // expression left nothing behind.
  EXPECT_TRUE(BadWordsFinder::AddBadWord("احمق"));
  EXPECT_EQ(BadWordsFinder::badWordMatchers().size(), 2u);
  EXPECT_TRUE(BadWordsFinder::HasBadWord("abc"));
  EXPECT_TRUE(BadWordsFinder::HasBadWord("احمق"));
}

TEST_F(BadWordsFinderTest, ASearchThatRunsAwayIsGivenUpWithALogLine) {
  // Dots are both the word's letter and separators, so a long run of them backtracks without
  // end; the search stops and says so.
  BadWordsFinder::Initialize({"a..b"});
  KelTest::LogCapture log;
  // The final c rules out a match, so the search cannot end early by succeeding. Giving up is
  // reported as no bad word found.
  EXPECT_FALSE(BadWordsFinder::HasBadWord("a" + std::string(3000, '.') + "c"));
  ASSERT_EQ(log.Problems().size(), 1u);
  EXPECT_NE(log.Problems()[0].find("Gave up"), std::string::npos) << log.Problems()[0];
  // Censore leaves such a text as it was.
  const std::string dots = "a" + std::string(3000, '.') + "c";
  EXPECT_EQ(BadWordsFinder::Censore(dots, "*"), dots);
}

class BadWordsFinderLoadTest : public KelTest::SceneFixture {
 protected:
  // Runs before each test body, so the module is registered by the time a node names
  // Corvix.BadWordsFinder as a component.
  BadWordsFinderLoadTest() { Corvix::RegisterModule(); }
  ~BadWordsFinderLoadTest() override { BadWordsFinder::Initialize({}); }
};

TEST_F(BadWordsFinderLoadTest, TheComponentLoadsItsListFromTheTextAsset) {
  KelTest::LogCapture log;
  // Windows line ends, a byte-order mark, blank and padded lines, one line that is not UTF-8.
  const auto node = Platform::Json::parse(R"({"name": "Filter", "components": [
      {"component": "Corvix.BadWordsFinder", "badWords": "Configs/TestBadWords"}]})");
  // Instantiating the node is enough to fill the static list; no frame has to pass.
  ASSERT_NE(Platform::InstantiateNode(node, nullptr, "test"), nullptr);
  EXPECT_EQ(BadWordsFinder::badWordMatchers().size(), 3u);
  ASSERT_EQ(log.Problems().size(), 1u) << Problems(log);
  EXPECT_NE(log.Problems()[0].find("not UTF-8"), std::string::npos);
  // Four texts cover three matchers, because a.b.c is only another spelling of abc.
  for (const char* text : {"abc", "a.b.c", "احمق", "x|y"})
    EXPECT_TRUE(BadWordsFinder::HasBadWord(text)) << text;
  EXPECT_FALSE(BadWordsFinder::HasBadWord("badword"));
}

TEST_F(BadWordsFinderLoadTest, WithoutAnAssetTheListStaysAsItWas) {
  BadWordsFinder::Initialize({"abc"});
  const auto node = Platform::Json::parse(
      R"({"name": "Filter", "components": [{"component": "Corvix.BadWordsFinder"}]})");
  ASSERT_NE(Platform::InstantiateNode(node, nullptr, "test"), nullptr);
  // One matcher is left, so a component without the badWords field neither clears the list nor
  // adds to it.
  EXPECT_EQ(BadWordsFinder::badWordMatchers().size(), 1u);
}

TEST_F(BadWordsFinderLoadTest, TheMainSceneCarriesTheGamesList) {
  KelTest::LogCapture log;
  ASSERT_TRUE(Platform::LoadScene("Scenes/Main"));
  // A lower bound instead of an exact count lets the game's list grow without touching this test.
  EXPECT_GE(BadWordsFinder::badWordMatchers().size(), 40u);
  EXPECT_TRUE(BadWordsFinder::HasBadWord("you IDIOT"));
  EXPECT_TRUE(BadWordsFinder::HasBadWord("تو احمق هستی"));
  EXPECT_FALSE(BadWordsFinder::HasBadWord("Ali the champion"));
  EXPECT_FALSE(BadWordsFinder::HasBadWord("خرید توپ"));
  // Loading a whole scene may log lines about other things, so only those tagged [BadWords] count
  // as failures.
  for (const std::string& line : log.Problems())
    EXPECT_EQ(line.find("[BadWords]"), std::string::npos) << line;
}

}  // namespace
