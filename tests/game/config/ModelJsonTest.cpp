// The configuration and level records are file formats: their keys, key order and defaults are
// what assets and saved copies hold. Every record is read back from a copy in which every value
// differs from its default, so a field that is written but not read (or read under another
// name) shows up.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/config/Config.h"
#include "game/config/Info.h"
#include "game/config/LevelConfig.h"
#include "game/config/RewardModel.h"
#include "platform/serialize/Json.h"

namespace {

using Platform::Json;

// Bad text is reported without stopping, because a fatal assertion cannot be used in a function
// that returns a value. The caller goes on with a null Json.
Json Parse(const std::string& text) {
  auto json = Platform::ParseJson(text, "test JSON");
  EXPECT_TRUE(json.has_value()) << text;
  return json.value_or(Json());
}

/// Every leaf of `json` changed (numbers up, strings longer, booleans flipped); lists take the
/// sample given for their path, so each list field needs one.
Json Changed(const Json& json, const std::string& path, const std::map<std::string, Json>& lists) {
  // Keys are inserted in the order they are visited, so the copy keeps the key order that the
  // dump() comparison relies on. Paths grow with dots: the key rewardList inside reward becomes
  // "reward.rewardList".
  if (json.is_object()) {
    Json out = Json::object();
    for (auto it = json.begin(); it != json.end(); ++it)
      out[it.key()] = Changed(it.value(), path.empty() ? it.key() : path + "." + it.key(), lists);
    return out;
  }
  // Lists are empty by default, so there is no element to change and the whole list is replaced by
  // its sample. A list field added to a record without a sample fails here by its path.
  if (json.is_array()) {
    auto sample = lists.find(path);
    EXPECT_NE(sample, lists.end()) << "no sample for the list " << path;
    return sample == lists.end() ? json : sample->second;
  }
  if (json.is_boolean())
    return !json.get<bool>();
  // Integers stay integers, since a fraction would be refused by an integer field. The default
  // winnerId of -1 becomes 0.
  if (json.is_number_integer())
    return json.get<int64_t>() + 1;
  // A step of 0.5 keeps the defaults used here exact in a float (4.5 becomes 5.0), so a value
  // comes back from a float field with the same text.
  if (json.is_number_float())
    return json.get<double>() + 0.5;
  // The suffix also makes an empty default string differ from itself.
  if (json.is_string())
    return json.get<std::string>() + "~changed";
  // Null has no changed form, so a record that writes one fails the test.
  ADD_FAILURE() << "unexpected value at " << path;
  return json;
}

// Hides the record's type behind two functions, so that records of different types fit in one list
// and the same loops can test them all.
struct RecordCase {
  std::string name;
  /// The record's default JSON: keys in declaration order with the designed defaults.
  std::string defaults;
  // Samples for the list fields, keyed by dotted path from this record's own root. The same list
  // is "rewardList" for Reward, "reward.rewardList" for DynamicModel and
  // "dynamicModel.reward.rewardList" for Config.
  std::map<std::string, Json> lists;
  std::function<Json()> writeDefault;
  /// Reads `json` into a fresh record and writes it again; `ok` tells whether reading was clean.
  std::function<Json(const Json&, bool& ok)> reread;
};

// Binds T into the two functions. T{} carries the defaults set in the class, which is what
// writeDefault puts out.
template <class T>
RecordCase Case(std::string name, std::string defaults, std::map<std::string, Json> lists = {}) {
  return RecordCase{std::move(name), std::move(defaults), std::move(lists),
                    [] { return Platform::ToJson(T{}); },
                    [](const Json& json, bool& ok) {
                      // A fresh record each time: a key that is not read leaves its default here,
                      // and the default then shows up in the text written back.
                      T record{};
                      // The result is only noted, and the record is written even after a failed
                      // read, so the comparison can still show which fields differ.
                      ok = Platform::FromJson(json, record);
                      return Platform::ToJson(record);
                    }};
}

// Changed() does not look inside samples, so each value here is chosen by hand to differ from its
// default. A field added to the item needs a value here too.
const Json kRewardItem = Json::parse(
    R"([{"title": "Pack", "model": {"type": "Gem", "value": "50", "life": 2},
         "price": {"type": "Coin", "value": "9"}}])");
// The two steps differ, so a swapped order would show in the text.
const Json kSegments = Json::parse(R"([{"x": 2, "y": 1}, {"x": 0, "y": 3}])");

// The pieces below are joined into the larger records, so a default that changes is edited in one
// place. The joined strings must stay below their parts, because strings in one source file are
// initialised in the order they are written.
constexpr const char* kRewardModel = R"({"type": "", "value": "", "life": 0})";
// The number format matters: a float is dumped as 1.0 and an integer as 1, so writing 1 here would
// fail the comparison.
constexpr const char* kPose =
    R"({"blending": {"x": 1.0, "y": 1.0, "z": 1.0}, "position": {"x": 1.0, "y": 1.0, "z": 1.0},
        "rotation": {"x": 0.0, "y": 0.0, "z": 0.0}})";
const std::string kDailyReward =
    R"({"dailyreward": 0, "timerId": 1, "interval": 86400, "notificationText": "", "reward": {}})";
const std::string kSocials =
    R"({"rateUsLevel": 2, "privacyPolicyUrl": "https://www.example.com/privacy",
        "instagramUrlGlobal": "https://www.instagram.com/example",
        "instagramUrlIran": "https://www.instagram.com/example.ir"})";
// themes holds integers while the other pairs hold floats, hence 5 and 3 without a decimal point.
const std::string kGameplay =
    R"({"speed": {"x": 1.0, "y": 1.0}, "jump": {"x": 1.0, "y": 3.0, "z": 7.0},
        "ballRogid": {"x": 1.0, "y": 0.0}, "ballVelocity": {"x": 4.5, "y": 5.5},
        "dynamite": 2.0, "themes": {"x": 5, "y": 3}, "challengeStartingBalls": 5,
        "goalColor": {"r": 0.0, "g": 1.0, "b": 0.0, "a": 1.0}})";
// The keys stand as the record writes them, spelling included. Correcting one here alone breaks
// the test, and changing it in the record as well would leave existing assets' values unread.
const std::string kReward = std::string(R"({"winRewardGem": 10, "instagram": )") + kRewardModel +
                            R"(, "campainWinSample": )" + kRewardModel + R"(, "rewardList": []})";
const std::string kProfilePreset =
    R"({"gems": 0, "luckyLevelInitial": 10, "luckyLevelInterval": 5,
        "challengeLevelInitial": 5})";
const std::string kDynamicModel = "{\"dailyReward\": " + kDailyReward +
                                  ", \"socials\": " + kSocials + ", \"gameplay\": " + kGameplay +
                                  ", \"reward\": " + kReward +
                                  ", \"shop\": {}, \"profilePreset\": " + kProfilePreset + "}";
const std::string kCamera =
    std::string("{\"playing\": ") + kPose + ", \"finished\": " + kPose + "}";
const std::string kStaticModel =
    R"({"vibration": {"win": 70, "lose": 70}, "playersDistance": 2.0, "camera": )" + kCamera +
    R"(, "debugCode": ""})";
const std::string kServerUrls =
    R"({"config": "https://game.example.com/", "ipLocation": "https://ipinfo.io/json"})";

// Nested records have a row of their own besides appearing inside their parents, so a failure also
// names the smallest record concerned. A new record needs a row here, and a sample for each list
// it holds.
std::vector<RecordCase> Cases() {
  using namespace Kel;
  return {
      Case<Model::ServerUrls>("ServerUrls", kServerUrls),
      Case<Model::RewardData>("RewardData", "{}"),
      Case<Model::DailyReward>("DailyReward", kDailyReward),
      Case<Model::Socials>("Socials", kSocials),
      Case<Model::Gameplay>("Gameplay", kGameplay),
      Case<RewardModel>("RewardModel", kRewardModel),
      Case<TypeValue>("TypeValue", R"({"type": "", "value": ""})"),
      Case<Model::Reward::Item>("Reward.Item", std::string(R"({"title": "", "model": )") +
                                                   kRewardModel +
                                                   R"(, "price": {"type": "", "value": ""}})"),
      Case<Model::Reward>("Reward", kReward, {{"rewardList", kRewardItem}}),
      Case<Model::Shop>("Shop", "{}"),
      Case<Model::ProfilePreset>("ProfilePreset", kProfilePreset),
      Case<Model::DynamicModel>("DynamicModel", kDynamicModel,
                                {{"reward.rewardList", kRewardItem}}),
      Case<Model::Vibration>("Vibration", R"({"win": 70, "lose": 70})"),
      Case<Model::PositionRotation>("PositionRotation", kPose),
      Case<Model::CinematicCamera>("CinematicCamera", kCamera),
      Case<Model::StaticModel>("StaticModel", kStaticModel),
      Case<Config>("Config",
                   "{\"version\": 1, \"serverUrls\": " + kServerUrls + ", \"dynamicModel\": " +
                       kDynamicModel + ", \"staticModel\": " + kStaticModel + "}",
                   {{"dynamicModel.reward.rewardList", kRewardItem}}),
      Case<LevelConfig>("LevelConfig",
                        R"({"reward": 0, "overrideJump": false, "jump": {"x": 0.0, "y": 0.0,
                            "z": 0.0}, "overrideBallVelocity": false,
                            "ballVelocity": {"x": 0.0, "y": 0.0}, "segments": [],
                            "rival": ""})",
                        {{"segments", kSegments}}),
      Case<Info::Level>("Info.Level",
                        R"({"mode": 0, "number": 0, "theme": 0, "segments": [],
                            "BasketCounts": [], "Jump": {"x": 0.0, "y": 0.0, "z": 0.0},
                            "BallVelocity": {"x": 0.0, "y": 0.0}})",
                        {{"segments", kSegments}, {"BasketCounts", Json::parse("[3, 1, 2]")}}),
      Case<Info::Player>("Info.Player",
                         R"({"id": 0, "ballId": 0, "characterId": 0, "trampolineId": 0,
                             "scores": 0, "goals": 0})"),
      Case<Info::Stats>("Info.Stats",
                        R"({"startScore": 0, "grabbedScore": 0, "availableScore": 0, "startGems": 0,
              "grabbedGems": 0, "availableGems": 0, "startCoins": 0, "grabbedCoins": 0,
              "availableCoins": 0, "startKeys": 0, "grabbedKeys": 0, "availableKeys": 0,
              "currentBalls": 0, "midAirBalls": 0, "currentSegmentIndex": 0, "pathLength": 0.0,
              "pathPassed": 0.0, "winnerId": -1})"),
      Case<Info::Reward>("Info.Reward", "{}"),
  };
}

// The expected text goes through Parse and dump() as well, so its spacing and line breaks do not
// count.
TEST(ConfigRecordsTest, DefaultsAreWrittenWithTheirKeysInDeclarationOrder) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // dump() keeps key order, so this compares names, order and values at once.
    EXPECT_EQ(c.writeDefault().dump(), Parse(c.defaults).dump());
  }
}

// Each record goes through defaults, a changed copy, a read into a fresh record and a second
// write, which must equal the changed copy. If timerId were not read, the copy would hold 2 and
// the second write 1.
TEST(ConfigRecordsTest, EveryFieldIsReadBackUnderItsOwnKey) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Json defaults = c.writeDefault();
    const Json changed = Changed(defaults, "", c.lists);
    // Records without fields, such as Shop, write "{}" and have nothing to change. For the others
    // this proves that the copy really differs, without which the comparison below would say
    // nothing.
    if (!defaults.empty()) {
      ASSERT_NE(changed.dump(), defaults.dump());
    }
    // Starts as false, so only the read itself can turn it true.
    bool ok = false;
    const Json reread = c.reread(changed, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reread.dump(), changed.dump());
  }
}

// Reading works field by field: an absent key is no error, while a value of the wrong shape makes
// the result false and leaves that field alone.
TEST(ConfigRecordsTest, MissingKeysKeepDefaultsAndWrongShapesAreRefused) {
  Kel::Model::Gameplay gameplay;
  // A partial record from an older asset: only the ball's speed given.
  EXPECT_TRUE(Platform::FromJson(Parse(R"({"ballVelocity": {"x": 9, "y": 8}})"), gameplay));
  // Whole numbers are accepted for float fields, though a fraction is refused for an integer one
  // further down.
  EXPECT_EQ(gameplay.ballVelocity, glm::vec2(9.0f, 8.0f));
  EXPECT_EQ(gameplay.jump, glm::vec3(1.0f, 3.0f, 7.0f));
  EXPECT_EQ(gameplay.themes, glm::ivec2(5, 3));

  Kel::Model::Gameplay wrong;
  // The good key stands last on purpose to the check below: reading must go on after the two bad
  // ones.
  EXPECT_FALSE(Platform::FromJson(Parse(R"({"themes": {"x": 2.5, "y": 3}, "dynamite": "big",
                                            "challengeStartingBalls": 7})"),
                                  wrong));
  // 2.5 is no integer, so x keeps its default of 5. The given y equals its default and proves
  // nothing either way.
  EXPECT_EQ(wrong.themes.x, 5);
  EXPECT_EQ(wrong.dynamite, 2.0f);
  // Taken over although the call returned false, so a false result does not mean an untouched
  // record.
  EXPECT_EQ(wrong.challengeStartingBalls, 7);
}

TEST(ConfigRecordsTest, StatsTotalsAndLevelMode) {
  Kel::Info::Stats stats;
  EXPECT_EQ(stats.winnerId, -1);
  EXPECT_EQ(stats.TotalGems(), 0);
  stats.startScore = 100;
  stats.grabbedScore = 7;
  stats.startGems = 3;
  stats.grabbedGems = 4;
  stats.startCoins = 10;
  // A negative grab is simply added: 10 and -2 make a total of 8 coins.
  stats.grabbedCoins = -2;
  stats.startKeys = 1;
  stats.grabbedKeys = 2;
  // The "available" counters are on offer, not owned: they never enter a total.
  stats.availableScore = stats.availableGems = stats.availableCoins = stats.availableKeys = 1000;
  EXPECT_EQ(stats.TotalScore(), 107);
  EXPECT_EQ(stats.TotalGems(), 7);
  EXPECT_EQ(stats.TotalCoins(), 8);
  EXPECT_EQ(stats.TotalKeys(), 3);

  Kel::Info::Level level;
  EXPECT_FALSE(level.IsChallenging());
  // Bonus is checked as well, so that IsChallenging() cannot merely mean "not the default mode".
  level.mode = Kel::Info::Level::Mode::Bonus;
  EXPECT_FALSE(level.IsChallenging());
  level.mode = Kel::Info::Level::Mode::Challenging;
  EXPECT_TRUE(level.IsChallenging());
  // The mode is written to JSON as a number, so renumbering the enumeration would change the
  // meaning of written records.
  EXPECT_EQ(static_cast<int>(Kel::Info::Level::Mode::Challenging), 2);
}

// Campaign levels count from 1 and challenges from 0, while themes.x is the number of levels that
// share a theme. With 5, level 5 gives (5 - 1) / 5 = 0 and level 6 gives 1, while challenge 4
// gives 0 and challenge 5 gives 1.
TEST(ConfigRecordsTest, ThemeOfALevel) {
  struct Row {
    int themesX;
    int campaignLevel;
    int campaignTheme;
    int challenge;
    int challengeTheme;
  };
  // The rows sit on both sides of each change of theme. With themes.x at 1 every level has its own
  // theme, and at 0 the answer is theme 0 instead of a division by zero.
  const Row rows[] = {
      {5, 1, 0, 0, 0},   {5, 5, 0, 4, 0}, {5, 6, 1, 5, 1}, {5, 10, 1, 9, 1},
      {5, 11, 2, 10, 2}, {1, 3, 2, 3, 3}, {0, 6, 0, 6, 0}, {0, 1, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("themes.x " + std::to_string(row.themesX) + ", level " +
                 std::to_string(row.campaignLevel) + ", challenge " +
                 std::to_string(row.challenge));
    Kel::Model::Gameplay gameplay;
    gameplay.themes.x = row.themesX;
    EXPECT_EQ(gameplay.CampaignTheme(row.campaignLevel), row.campaignTheme);
    EXPECT_EQ(gameplay.ChallengeTheme(row.challenge), row.challengeTheme);
  }
}

// Each known type must satisfy its own test and none of the others. A different case or an empty
// type satisfies none, so such a reward counts as no known kind.
TEST(ConfigRecordsTest, RewardModelTypesAreCaseSensitive) {
  struct Row {
    const char* type;
    bool gem, key, coin, score;
  };
  const Row rows[] = {{"Gem", true, false, false, false},  {"Key", false, true, false, false},
                      {"Coin", false, false, true, false}, {"Score", false, false, false, true},
                      {"gem", false, false, false, false}, {"", false, false, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    RewardModel reward;
    reward.type = row.type;
    EXPECT_EQ(reward.IsGem(), row.gem);
    EXPECT_EQ(reward.IsKey(), row.key);
    EXPECT_EQ(reward.IsCoin(), row.coin);
    EXPECT_EQ(reward.IsScore(), row.score);
  }
}

}  // namespace
