#include "framework/storage/CryptoInt.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serialize/Json.h"

namespace {

using Corvix::CryptoInt;

TEST(CryptoInt, HoldsEveryValueUnderANonZeroKey) {
  for (int32_t a : {0, 1, -1, 5, -1200, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1}) {
    const CryptoInt x(a);
    EXPECT_EQ(x.Value(), a);
    EXPECT_EQ(static_cast<int32_t>(x), a);
    EXPECT_EQ(x.ToString(), std::to_string(a));
    EXPECT_EQ(static_cast<std::string>(x), std::to_string(a));
    EXPECT_NE(x.k, 0) << a;
    EXPECT_EQ(x.c, a);
    // The hidden part is the value under the key, never the value itself.
    EXPECT_EQ(x.v, CryptoInt::Encrypt(a, x.k));
    EXPECT_EQ(CryptoInt::Decrypt(x.v, x.k), a);
  }
  const CryptoInt zero;
  EXPECT_EQ(zero.k, 0);
  EXPECT_EQ(zero.Value(), 0);
  CryptoInt assigned = 77;
  EXPECT_EQ(assigned + 1, 78);
}

TEST(CryptoInt, HidingWrapsLikeThirtyTwoBitArithmetic) {
  struct Case {
    int32_t value, key, hidden;
  };
  for (const Case& c : {Case{5, 3, 9}, Case{1, INT_MAX, -3}, Case{INT_MIN, -1, INT_MAX - 1},
                        Case{-1, INT_MIN, -1}, Case{0, INT_MAX, -2}}) {
    EXPECT_EQ(CryptoInt::Encrypt(c.value, c.key), c.hidden) << c.value << " under " << c.key;
    EXPECT_EQ(CryptoInt::Decrypt(c.hidden, c.key), c.value) << c.value << " under " << c.key;
  }
}

TEST(CryptoInt, IncrementBuildsANewValueAndWraps) {
  CryptoInt top(INT_MAX);
  ++top;
  EXPECT_EQ(top.Value(), INT_MIN);
  EXPECT_NE(top.k, 0);

  CryptoInt count(41);
  const CryptoInt before = count++;
  EXPECT_EQ(before.Value(), 41);
  EXPECT_EQ(count.Value(), 42);
  EXPECT_EQ((++count).Value(), 43);

  CryptoInt fresh;
  ++fresh;
  EXPECT_EQ(fresh.Value(), 1);
  EXPECT_NE(fresh.k, 0) << "the all-zero value becomes a real one";
}

TEST(CryptoInt, AnyFieldEditedAloneReadsZeroAndCountsOnFromZero) {
  // Fields set by hand so the edits are known not to keep the parts agreeing.
  CryptoInt x;
  x.k = 0x1234567;
  x.v = CryptoInt::Encrypt(1000, x.k);
  x.c = 1000;
  ASSERT_EQ(x.Value(), 1000);

  for (int32_t CryptoInt::*field : {&CryptoInt::k, &CryptoInt::v, &CryptoInt::c}) {
    for (int32_t delta : {1, -1, 1 << 20}) {
      CryptoInt edited = x;
      edited.*field += delta;
      EXPECT_EQ(edited.Value(), 0);
      EXPECT_EQ(edited.ToString(), "0");
      ++edited;
      EXPECT_EQ(edited.Value(), 1);
    }
  }
  // Editing the value and its check copy together, without the key, is still caught.
  CryptoInt both = x;
  both.c = 999999;
  both.v = 999999;
  EXPECT_EQ(both.Value(), 0);
}

struct Counters {
  CryptoInt gems;
  std::vector<CryptoInt> levels;
  KEL_FIELDS(gems, levels)
};

TEST(CryptoInt, TravelsThroughJsonAsItsThreeParts) {
  const Counters counters{CryptoInt(-250), {CryptoInt(INT_MIN), CryptoInt(0), CryptoInt(INT_MAX)}};
  const Platform::Json json = Platform::ToJson(counters);
  EXPECT_EQ(json["gems"].dump(), "{\"k\":" + std::to_string(counters.gems.k) +
                                     ",\"v\":" + std::to_string(counters.gems.v) + ",\"c\":-250}");

  Counters back;
  ASSERT_TRUE(Platform::FromJson(Platform::Json::parse(json.dump()), back));
  EXPECT_EQ(back.gems.k, counters.gems.k);
  EXPECT_EQ(back.gems.v, counters.gems.v);
  EXPECT_EQ(back.gems.Value(), -250);
  ASSERT_EQ(back.levels.size(), 3u);
  EXPECT_EQ(back.levels[0].Value(), INT_MIN);
  EXPECT_EQ(back.levels[2].Value(), INT_MAX);

  // A player who raises the plain copy in the saved text gets nothing for it.
  Platform::Json edited = json;
  edited["gems"]["c"] = 99999;
  Counters cheated;
  ASSERT_TRUE(Platform::FromJson(edited, cheated));
  EXPECT_EQ(cheated.gems.Value(), 0);
  // A member missing from the text keeps what the record was built with.
  Platform::Json partial = json;
  partial["gems"].erase("k");
  Counters built{CryptoInt(5), {}};
  const CryptoInt kept = built.gems;
  ASSERT_TRUE(Platform::FromJson(partial, built));
  EXPECT_EQ(built.gems.k, kept.k);
}

}  // namespace
