/*
 * Checks how records turn into JSON and back, and into snapshot texts used for comparing them. The
 * field list in each struct's macro decides which members are handled and in what order. Reading
 * goes into an existing record: a field that doesn't fit keeps the value it had, the others are
 * still read, and the call returns false. Tests that feed in bad data mute the log's console echo
 * first.
 */
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/serialize/Json.h"
#include "platform/serialize/Snapshot.h"

namespace {

using Platform::Json;

struct Base {
  int id = 1;
  std::string label = "base";
  KEL_FIELDS(id, label)
};

// Holds one field of each kind the reader and writer must handle: enum, float, bool, list,
// optional, vector, colour and map.
struct Item : Base {
  // The gap between 0 and 2 tells a stored enum value apart from a position in the list.
  enum class Kind { Gem = 0, Ball = 2 };
  Kind kind = Kind::Gem;
  float weight = 0.5f;
  bool owned = false;
  std::vector<int> counts;
  std::optional<std::string> note;
  glm::vec3 offset{0.0f};
  Platform::Color tint;
  std::map<std::string, int> extras;
  // Naming Base brings its fields in ahead of these, so "id" and "label" come first in the JSON.
  KEL_FIELDS_DERIVED(Base, kind, weight, owned, counts, note, offset, tint, extras)
};

TEST(JsonRecord, WritesFieldsInDeclarationOrderBaseFirst) {
  Item item;
  item.kind = Item::Kind::Ball;
  item.counts = {3, 4};
  item.offset = {1, 2, 3};
  const Json json = Platform::ToJson(item);
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it)
    keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "label", "kind", "weight", "owned", "counts",
                                            "note", "offset", "tint", "extras"}));
  EXPECT_EQ(json["kind"], 2);
  // An empty optional is written as null and not left out, so the set of keys stays the same.
  EXPECT_TRUE(json["note"].is_null());
  EXPECT_EQ(json["offset"].dump(), R"({"x":1.0,"y":2.0,"z":3.0})");
  EXPECT_EQ(json["tint"].dump(), R"({"r":1.0,"g":1.0,"b":1.0,"a":1.0})");
}

TEST(JsonRecord, RoundTripsEveryShape) {
  Item item;
  item.id = 9;
  item.label = "x";
  item.kind = Item::Kind::Ball;
  item.weight = 2.25f;
  item.owned = true;
  item.counts = {1, 2, 3};
  item.note = "n";
  item.offset = {4, 5, 6};
  item.tint = {0.1f, 0.2f, 0.3f, 0.4f};
  item.extras = {{"a", 1}};
  Item back;
  ASSERT_TRUE(Platform::FromJson(Platform::ToJson(item), back));
  // Compares the JSON forms, which covers just the fields named in the macros. A member missing
  // from its list would go unnoticed here.
  EXPECT_EQ(Platform::ToJson(back), Platform::ToJson(item));
}

TEST(JsonRecord, BadFieldsAreLoggedAndKeepTheirDefaultsWhileGoodOnesAreRead) {
  std::vector<std::string> warnings;
  Platform::Log::SetConsoleEcho(false);
  const int listener = Platform::Log::AddListener(
      [&](const Platform::LogEntry& e) { warnings.push_back(e.message); });
  // Wrong types for id, label and owned, a bad item inside counts, a bad member inside offset and
  // a fraction for the enum. Only weight is a plain match, as an integer read into a float.
  const auto json = Json::parse(R"({
    "id": "seven", "label": 5, "weight": 3, "owned": 1, "counts": [1, "two", 3],
    "offset": {"x": 1, "y": "up"}, "kind": 2.5, "unknown": true, "note": null
  })");
  Item item;
  EXPECT_FALSE(Platform::FromJson(json, item, "Item"));
  // The listener holds a reference to the local warnings list, so it is removed before that list
  // goes away.
  Platform::Log::RemoveListener(listener);
  EXPECT_EQ(item.id, 1);
  EXPECT_EQ(item.label, "base");
  EXPECT_EQ(item.weight, 3.0f) << "an integer is a fine float";
  EXPECT_FALSE(item.owned);
  EXPECT_EQ(item.counts, (std::vector<int>{1, 3})) << "bad items are skipped, good ones kept";
  EXPECT_EQ(item.kind, Item::Kind::Gem);
  ASSERT_FALSE(warnings.empty());
  // The name given to FromJson starts the path in the message. The first warning is about id
  // because the base fields are read first.
  EXPECT_NE(warnings[0].find("Item.id"), std::string::npos) << warnings[0];
}

struct Small {
  int8_t value = 1;
  KEL_FIELDS(value)
};

// An int8_t holds -128 to 127, so 300 and -129 are out of range. The last three texts are beyond a
// signed 64-bit integer as well (9.3e18 is just above its limit of about 9.22e18), and casting
// such a double to an integer is undefined in C++, so the range has to be checked before the cast.
TEST(JsonRecord, IntegersOutOfRangeOrFractionalAreRefused) {
  Platform::Log::SetConsoleEcho(false);
  // Whole numbers written as fractions beyond any 64-bit integer too.
  for (const char* text : {R"({"value": 300})", R"({"value": -129})", R"({"value": 1.5})",
                           R"({"value": 2.2e65})", R"({"value": -1e19})", R"({"value": 9.3e18})"}) {
    // A new record for each text, so a value left by one cannot hide what the next one does.
    Small s;
    EXPECT_FALSE(Platform::FromJson(Json::parse(text), s)) << text;
    EXPECT_EQ(s.value, 1) << text;
  }
  Small s;
  EXPECT_TRUE(Platform::FromJson(Json::parse(R"({"value": -128})"), s));
  EXPECT_EQ(s.value, -128);
}

TEST(JsonRecord, FloatsBeyondTheLargestFloatAreRefusedButItsOwnTextIsRead) {
  Platform::Log::SetConsoleEcho(false);
  for (const char* text : {R"({"weight": 1e39})", R"({"weight": -1e300})"}) {
    Item item;
    EXPECT_FALSE(Platform::FromJson(Json::parse(text), item)) << text;
    EXPECT_EQ(item.weight, 0.5f) << text;
  }
  // The shortest text of the largest float reads as a slightly larger double.
  Item item;
  EXPECT_TRUE(Platform::FromJson(Json::parse(R"({"weight": 3.4028235e38})"), item));
  // The text lies just above the largest float as a double, but rounds to it as a float. 1e39 is
  // far beyond and has no such neighbour.
  EXPECT_EQ(item.weight, std::numeric_limits<float>::max());
}

TEST(JsonRecord, ParseReportsBadTextWithoutThrowing) {
  Platform::Log::SetConsoleEcho(false);
  EXPECT_FALSE(Platform::ParseJson("{not json", "a test file").has_value());
  // Empty text is an error too, not an empty document.
  EXPECT_FALSE(Platform::ParseJson("", "a test file").has_value());
  EXPECT_TRUE(Platform::ParseJson(R"({"a": 1})", "a test file").has_value());
}

}  // namespace

namespace {

// Two neighbouring strings and a list, so text can seem to move from one field or item to the
// next.
struct Pair {
  std::string a, b;
  std::vector<std::string> list;
  KEL_FIELDS(a, b, list)
};

}  // namespace

TEST(Snapshot, TextThatLooksLikeTheNextFieldCannotMakeTwoRecordsLookAlike) {
  // Each row: two records that a naive joining of the texts would confuse.
  const std::vector<std::pair<Pair, Pair>> rows = {
      {{"x;b=", "", {}}, {"x", ";b=", {}}},
      {{"", "", {"a,b"}}, {"", "", {"a", "b"}}},
      {{"", "", {""}}, {"", "", {}}},
      {{"1", "", {}}, {"", "1", {}}},
  };
  // In the first row, plain joining would give "a=x;b=;b=" for both records. The others set one
  // item holding a comma against two items, one empty item against none, and the same text in a
  // against b.
  for (const auto& [first, second] : rows) {
    std::string one, two;
    Platform::WriteSnapshot(first, one);
    Platform::WriteSnapshot(second, two);
    EXPECT_NE(one, two) << one;
  }
  Item item, same;
  item.weight = same.weight = 0.1f;
  item.note = same.note = "n";
  std::string one, two;
  Platform::WriteSnapshot(item, one);
  Platform::WriteSnapshot(same, two);
  // Records with equal fields must give the same text, or a comparison would report changes that
  // never happened.
  EXPECT_EQ(one, two);
  same.weight = std::nextafter(0.1f, 1.0f);  // the smallest change still shows
  Platform::WriteSnapshot(same, two);
  EXPECT_NE(one, two);
}
