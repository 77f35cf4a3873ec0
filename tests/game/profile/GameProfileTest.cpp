/*
 * Exercises the player's profile without the game's screens: items and their keys, the stored JSON
 * form, the first session, the gem counter and the unlock levels. The tests work on one record
 * reached through static Profile calls, with the base services' Profile and the game's own Profile
 * reading and writing the same data. The fixture installs an empty record before each test. Tests
 * of storage save, install another empty record and then load, in that order, so that values left
 * in memory cannot pass for loaded ones.
 */
#include "game/profile/Profile.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "framework/storage/LocalStorage.h"
#include "framework/storage/Timer.h"
#include "game/config/ABTest.h"
#include "game/config/Config.h"
#include "game/gameplay/GemIndicator.h"
#include "platform/prefs/Preferences.h"
#include "platform/routines/WhenAll.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace {

using Kel::Profile;
using Type = CustomRewardModel::RewardType;

// The cost keeps the model's default, as an item's key is made from type and value alone.
CustomRewardModel Reward(Type type, int value) {
  CustomRewardModel r;
  r.rewardType = type;
  r.value = value;
  return r;
}

class GameProfileTest : public KelTest::SceneFixture {
 protected:
  // Installing the data type also replaces the current record, so no test sees items or levels
  // left by the one before.
  GameProfileTest() {
    Corvix::RegisterModule();
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
  }
};

TEST_F(GameProfileTest, ItemsAreKeyedByTypeAndValueAndOwnedOnce) {
  EXPECT_EQ(Profile::Items::GenerateSku(Reward(Type::Ball, 2)), "Ball2");
  EXPECT_EQ(Profile::Items::GenerateSku(Reward(Type::Trampoline, 2)), "Trampoline2");
  EXPECT_EQ(Profile::Items::GenerateSku(Reward(Type::Gem, 200)), "Gem200");
  // A type outside the known names falls back to its number, so type 9 with value 1 gives "9"
  // followed by "1".
  EXPECT_EQ(Profile::Items::GenerateSku(Reward(static_cast<Type>(9), 1)), "91");
  EXPECT_TRUE(Profile::Items::Add(Reward(Type::Character, 3)));
  // Adding an owned item again is refused with false and leaves the single entry counted below.
  EXPECT_FALSE(Profile::Items::Add(Reward(Type::Character, 3)));
  EXPECT_TRUE(Profile::Items::Exist("Character3"));
  EXPECT_FALSE(Profile::Items::Exist("character3"));
  ASSERT_EQ(Profile::Data()->items.size(), 1u);
  // The entry is stamped with the time it was added. The tolerance of 2 seconds allows for the
  // clock moving on during the test.
  EXPECT_NEAR(static_cast<double>(Profile::Data()->items[0].time),
              static_cast<double>(Corvix::Timer::CurrentSeconds()), 2.0);
}

TEST_F(GameProfileTest, TheStoredRecordHasOneItemsMemberWithTheGamesList) {
  Profile::Items::Add(Reward(Type::Ball, 1));
  Profile::SetInsta(true);
  Profile::SetLuckySpinAwardIndex(2);
  Profile::SetDailyAwardIndex(5);
  Profile::SetBestScore(40);
  const Platform::Json json = Profile::Data()->ToJson();
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it)
    keys.push_back(it.key());
  // The whole key list is compared in order, so a key that is added, dropped, renamed or moved
  // fails here. The spelling "campain" is part of the stored format and has to stay as it is.
  EXPECT_EQ(keys, (std::vector<std::string>{"sessions",
                                            "level",
                                            "score",
                                            "highScore",
                                            "campainLevel",
                                            "campainScore",
                                            "campainHighScore",
                                            "challengeLevel",
                                            "challengeScore",
                                            "challengeHighScore",
                                            "gems",
                                            "coins",
                                            "keys",
                                            "noAds",
                                            "instagram",
                                            "items",
                                            "values",
                                            "challenge",
                                            "campaignAwardIndex",
                                            "dailyAwardIndex",
                                            "luckySpinAwardIndex",
                                            "insta",
                                            "ballId",
                                            "characterId",
                                            "trampolineId",
                                            "luckyLevel",
                                            "campaignRewardCollected"}));
  EXPECT_EQ(json["items"][0]["sku"], "Ball1");

  ASSERT_TRUE(Infrastructure::Profile::Save());
  Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();  // a fresh record
  Platform::RunTask(Infrastructure::Profile::Load());
  Step(1);
  EXPECT_TRUE(Profile::Items::Exist("Ball1"));
  // The game's record declares its own items list, which hides the base one of the same name, so
  // the base list is reachable only through the qualified name. It stays empty because the loaded
  // items belong in the game's list.
  EXPECT_TRUE(Profile::Data()->Database::items.empty());
  EXPECT_TRUE(Profile::Insta());
  EXPECT_EQ(Profile::LuckySpinAwardIndex(), 2);
  EXPECT_EQ(Profile::DailyAwardIndex(), 5);
  EXPECT_EQ(Infrastructure::Profile::Score(), 40);

  // The flag is held as a number, and being nonzero is not enough to count as set: 2 reads as
  // false.
  Profile::Data()->insta = 2;
  EXPECT_FALSE(Profile::Insta());
}

TEST_F(GameProfileTest, ANewPlayerStartsAtLevelOneWithTheFirstItemsAndThePresetGems) {
  Kel::Config::ProfilePreset().gems = 25;
  // Starting from level 4 makes the reset to level 1 visible.
  Profile::SetLevel(4);
  Profile::StartFirstSession();
  EXPECT_EQ(Profile::Level(), 1);
  for (const char* sku : {"Character0", "Ball0", "Trampoline0"})
    EXPECT_TRUE(Profile::Items::Exist(sku)) << sku;
  EXPECT_EQ(Profile::Gems(), 25);
  EXPECT_EQ(Profile::LuckyLevel(), Kel::Config::ProfilePreset().luckyLevelInitial);
  const int left = Corvix::Timer::GetRemainSeconds(Kel::Config::DailyReward().timerId, 999.0f);
  // The first session starts the daily reward timer at 60 seconds; 59 is accepted because a second
  // may pass before the reading.
  EXPECT_TRUE(left == 60 || left == 59) << left;
}

TEST_F(GameProfileTest, TheGemCounterFollowsTheProfileTenTimesASecond) {
  Platform::GameObject& o = Platform::GameObject::CreateUI("Gems");
  // The text is assigned inside the batch, so the counter already has its label when the batch
  // ends and it becomes active.
  world().BeginActivationBatch();
  auto& counter = o.AddComponent<GemIndicator>();
  counter.gemAmount = &o.AddComponent<Platform::Text>();
  world().EndActivationBatch();
  Step(1);
  EXPECT_EQ(counter.gemAmount->text, "0");
  Profile::EarnGems(12, "level", "win");
  Step(1);
  EXPECT_EQ(counter.gemAmount->text, "0");  // not before the next poll
  // The poll interval is a tenth of a second, so 0.11 goes just past it. The single step before
  // was too short, and the label still showed the old amount.
  StepSeconds(0.11);
  EXPECT_EQ(counter.gemAmount->text, "12");
}

TEST_F(GameProfileTest, ChallengesAndTheLuckySpinUnlockByLevel) {
  Kel::Config::ProfilePreset().challengeLevelInitial = 5;
  EXPECT_EQ(KelConfig::ABTest::ChallengeLevel(), 5);
  // A stored preference takes precedence over the preset: the preset's 5 applied until the key was
  // written, and 3 applies from then on.
  Platform::Prefs::SetInt(KelConfig::ABTest::kChallengeLevelKey, 3);
  EXPECT_EQ(KelConfig::ABTest::ChallengeLevel(), 3);
  Profile::SetLevel(2);
  EXPECT_FALSE(KelConfig::ABTest::CanShowChallange());
  // The bound is inclusive: with an unlock level of 3, level 2 is too low and level 3 is enough.
  // The lucky spin below follows the same rule at 4.
  Profile::SetLevel(3);
  EXPECT_TRUE(KelConfig::ABTest::CanShowChallange());
  Profile::SetLuckyLevel(4);
  EXPECT_FALSE(KelConfig::ABTest::CanShowLucky());
  Profile::SetLevel(4);
  EXPECT_TRUE(KelConfig::ABTest::CanShowLucky());
}

}  // namespace

TEST_F(GameProfileTest, TheSaveChangeCheckSeesEveryKindOfFieldOfTheGameRecord) {
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes are applied one after another to the same record and are not undone. That is how
  // the last entry finds "name" already set, and the "a;b=c" value puts separator-like characters
  // into the text.
  const std::vector<Change> changes = {
      {"a base counter", [] { Infrastructure::Profile::SetLevel(7); }},
      {"a game counter", [] { Profile::SetLuckySpinAwardIndex(3); }},
      {"a game flag", [] { Profile::SetInsta(true); }},
      {"the game's items", [] { Profile::Items::Add(Reward(Type::Ball, 2)); }},
      {"a key-value", [] { Infrastructure::Profile::SetString("name", "a;b=c"); }},
      {"the same key, another value", [] { Infrastructure::Profile::SetString("name", "a"); }},
  };
  std::string before, after;
  for (const Change& change : changes) {
    // Both strings are reused on every round, so Snapshot has to replace their content rather than
    // append to it; otherwise the equality at the end would not hold.
    Profile::Data()->Snapshot(before);
    change.apply();
    Profile::Data()->Snapshot(after);
    EXPECT_NE(before, after) << change.what;
  }
  // Equal records give equal text: a copy read back from the stored form checks the same.
  Kel::Model::ProfileModel copy;
  ASSERT_TRUE(copy.FromJson(Profile::Data()->ToJson()));
  copy.Snapshot(before);
  Profile::Data()->Snapshot(after);
  EXPECT_EQ(before, after);
}
