/*
 * Fixes the exact text that DebugEx::GetStringDebug produces: single values in square brackets,
 * records and lists in braces, and absent values as [null]. The structs below name their fields
 * with KEL_FIELDS and nest in one another, so that one call covers several kinds of value. The
 * tests vary the level, which limits how deep records are opened, and the kind of member asked
 * for.
 */
#include "framework/console/DebugEx.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Corvix::DebugEx;
using Member = DebugEx::MemberType;

struct Purchase {
  std::string sku = "gems_100";
  std::string status = "done";
  // The listed order is the order of the output, and the names are printed as written here.
  KEL_FIELDS(sku, status)
};

// The gap in the values tells number from position: Challenge is second but prints as 2.
enum class Mode { Campaign = 0, Challenge = 2 };

// Mixes plain values with a list, a nested record and an empty optional, so the effect of the
// level shows on "last" alone.
struct Basket {
  int count = 2;
  Mode mode = Mode::Challenge;
  std::vector<int> ids{1, 2};
  Purchase last;
  std::optional<float> bonus;
  KEL_FIELDS(count, mode, ids, last, bonus)
};

// Long enough when printed to pass the 100 characters after which the text starts on a new line.
struct Shop {
  std::vector<Purchase> purchases{Purchase{}, Purchase{"coins", "pending"}};
  std::map<std::string, int> stock{{"ball", 3}};
  std::function<void(int)> onBuy;
  std::shared_ptr<Purchase> pending;
  KEL_FIELDS(purchases, stock, onBuy, pending)
};

TEST(DebugExTest, ScalarsTextsAndNothingAreBracketed) {
  const Member both = DebugEx::Both();
  EXPECT_EQ(DebugEx::GetStringDebug(42, both, 1), "[42]");
  EXPECT_EQ(DebugEx::GetStringDebug(0.5f, both, 1), "[0.5]");
  EXPECT_EQ(DebugEx::GetStringDebug(true, both, 1), "[true]");
  EXPECT_EQ(DebugEx::GetStringDebug(std::string("hi"), both, 1), "[hi]");
  // A text holding just a zero character counts as nothing, although its length is 1.
  EXPECT_EQ(DebugEx::GetStringDebug(std::string(1, '\0'), both, 1), "[null]");
  EXPECT_EQ(DebugEx::GetStringDebug(Mode::Challenge, both, 1), "[2]");
  EXPECT_EQ(DebugEx::GetStringDebug(nullptr, both, 1), "[null]");
  // The typed null pointer prints like nullptr; the record's fields are not visited.
  EXPECT_EQ(DebugEx::GetStringDebug(static_cast<const Purchase*>(nullptr), both, 1), "[null]");
  EXPECT_EQ(DebugEx::GetStringDebug(std::optional<int>(), both, 1), "[null]");
  EXPECT_EQ(DebugEx::GetStringDebug(std::optional<int>(7), both, 1), "[7]");
  // A function prints its type even when it is empty, not [null].
  EXPECT_EQ(DebugEx::GetStringDebug(std::function<void(int)>(), both, 1),
            "[std::function<void (int)>]");
}

TEST(DebugExTest, RecordsListTheirFieldsDownToTheLevelAsked) {
  struct Case {
    std::string got;
    std::string expected;
  };
  const Member both = DebugEx::Both();
  // Each record opened uses up one level: at 1 the basket shows "last{}", at 2 its fields too.
  // Records inside a list need a level more, hence "{{}}" at 1, while plain numbers in a list
  // already show at 1. Map entries print as records with a key and a value.
  const Case cases[] = {
      {DebugEx::GetStringDebug(Purchase{}, both, 1), "{sku[gems_100] status[done]}"},
      {DebugEx::GetStringDebug(Purchase{}, Member::Field, 1), "{sku[gems_100] status[done]}"},
      // C++ records have fields only: asking for properties alone lists nothing.
      {DebugEx::GetStringDebug(Purchase{}, Member::Property, 1), "{}"},
      {DebugEx::GetStringDebug(Purchase{}, both, 0), "{}"},
      {DebugEx::GetStringDebug(Basket{}, both, 1),
       "{count[2] mode[2] ids{[1] [2]} last{} bonus[null]}"},
      {DebugEx::GetStringDebug(Basket{}, both, 2),
       "{count[2] mode[2] ids{[1] [2]} last{sku[gems_100] status[done]} bonus[null]}"},
      {DebugEx::GetStringDebug(std::vector<int>{}, both, 1), "{}"},
      {DebugEx::GetStringDebug(std::vector<int>{5}, both, 1), "{[5]}"},
      {DebugEx::GetStringDebug(std::vector<Purchase>{Purchase{}}, both, 1), "{{}}"},
      {DebugEx::GetStringDebug(std::map<std::string, int>{{"a", 1}, {"b", 2}}, both, 2),
       "{{key[a] value[1]} {key[b] value[2]}}"},
      // Longer than 100 characters: on a line of its own.
      {DebugEx::GetStringDebug(Shop{}, both, 3),
       "\n{purchases{{sku[gems_100] status[done]} {sku[coins] status[pending]}} "
       "stock{{key[ball] value[3]}} onBuy[std::function<void (int)>] pending[null]}"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.got, c.expected);
}

}  // namespace
