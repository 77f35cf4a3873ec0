// The reward pickers: the wrapping scan that skips owned items, the stored positions that move
// by exactly one per pick, and the gem rewards that stand in when nothing is usable.
#include "game/rewards/Rewards.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "framework/FrameworkModule.h"
#include "game/ads/Ad.h"
#include "game/config/KelReward.h"
#include "game/profile/Profile.h"

namespace {

using Kel::Profile;
using Type = CustomRewardModel::RewardType;

// The cost defaults to 0 because only some cases check that it is carried through to the result.
CustomRewardModel R(Type type, int value, int cost = 0) {
  CustomRewardModel r;
  r.rewardType = type;
  r.value = value;
  r.cost = cost;
  return r;
}

// Only type, value and cost are compared, the three fields that R fills in.
bool Same(const CustomRewardModel& a, const CustomRewardModel& b) {
  return a.rewardType == b.rewardType && a.value == b.value && a.cost == b.cost;
}

// Used in failure messages, as type number, value and cost: a gem reward of 200 without a cost
// ends in ":200/0".
std::string Show(const std::optional<CustomRewardModel>& r) {
  if (!r)
    return "none";
  return std::to_string(static_cast<int>(r->rewardType)) + ":" + std::to_string(r->value) + "/" +
         std::to_string(r->cost);
}

class RewardsTest : public KelTest::SceneFixture {
 protected:
  RewardsTest() {
    Corvix::RegisterModule();
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
  }
  // Add returns false for an item that is already owned, so a case listing the same item twice, or
  // a profile that was not cleared first, is reported here.
  static void Own(const std::vector<CustomRewardModel>& items) {
    for (const auto& item : items)
      EXPECT_TRUE(Profile::Items::Add(item));
  }
  // The pickers read their lists from this instance, so a test sets up a source by overwriting its
  // list through the reference.
  static KelReward& Asset() { return KelReward::Instance(); }
};

TEST_F(RewardsTest, FirstAvailableRewardScansFromTheIndexAndWraps) {
  struct Case {
    const char* name;
    std::vector<CustomRewardModel> list;
    std::vector<CustomRewardModel> owned;
    int index;
    std::optional<CustomRewardModel> expected;
  };
  // The start position is the index modulo the list size: index 5 in a list of two starts at 5 % 2
  // = 1. From there the scan visits each entry at most once, so in the case starting at 1 of 3 it
  // tries 1, then 2, and finds the gem at 0. Gems and empty entries are returned whatever the
  // profile holds.
  const std::vector<Case> cases = {
      {"empty list", {}, {}, 0, std::nullopt},
      {"first position", {R(Type::Ball, 1, 9), R(Type::Gem, 50)}, {}, 0, R(Type::Ball, 1, 9)},
      {"owned item skipped",
       {R(Type::Ball, 1), R(Type::Gem, 50)},
       {R(Type::Ball, 1)},
       0,
       R(Type::Gem, 50)},
      {"index past the end wraps",
       {R(Type::Character, 2), R(Type::Trampoline, 1)},
       {},
       5,
       R(Type::Trampoline, 1)},
      {"scan wraps to the head",
       {R(Type::Gem, 30), R(Type::Ball, 1), R(Type::Ball, 2)},
       {R(Type::Ball, 1), R(Type::Ball, 2)},
       1,
       R(Type::Gem, 30)},
      {"gem is never owned", {R(Type::Gem, 200)}, {R(Type::Gem, 200)}, 0, R(Type::Gem, 200)},
      {"empty entry is returned", {R(Type::Empty, 0), R(Type::Gem, 5)}, {}, 0, R(Type::Empty, 0)},
      {"all items owned",
       {R(Type::Ball, 1), R(Type::Character, 1)},
       {R(Type::Ball, 1), R(Type::Character, 1)},
       3,
       std::nullopt},
      {"same value, other type is not owned",
       {R(Type::Trampoline, 1)},
       {R(Type::Ball, 1)},
       0,
       R(Type::Trampoline, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is shared by all the cases in the loop, so the previous case's items have to go
    // before Own adds this one's.
    Profile::Data()->items.clear();
    Own(c.owned);
    const auto got = Rewards::GetFirstAvailableReward(c.list, c.index);
    // This has to stop the test on a mismatch, because the comparison below dereferences both
    // values.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << Show(got);
    if (got) {
      EXPECT_TRUE(Same(*got, *c.expected)) << Show(got) << " wanted " << Show(c.expected);
    }
  }
}

TEST_F(RewardsTest, EachPickerMovesItsOwnIndexByOneHoweverManyItWentPast) {
  // One row ties a source's list to its picker and stored index. The list is a reference into the
  // asset, so assigning to it changes what the picker reads; a copy would leave the asset
  // untouched.
  struct Picker {
    const char* name;
    std::vector<CustomRewardModel>& list;
    CustomRewardModel (*pick)();
    int (*index)();
    void (*setIndex)(int);
  };
  const std::vector<Picker> pickers = {
      {"lucky", Asset().luckySpinRewards, &Rewards::GetLuckySpinReward,
       &Profile::LuckySpinAwardIndex, &Profile::SetLuckySpinAwardIndex},
      {"campaign", Asset().campaignRewards, &Rewards::GetCampaignReward,
       &Profile::CampaignAwardIndex, &Profile::SetCampaignAwardIndex},
      {"daily", Asset().dailyRewards, [] { return Rewards::GetDailyRewards(1).at(0); },
       &Profile::DailyAwardIndex, &Profile::SetDailyAwardIndex},
  };
  for (const auto& p : pickers) {
    SCOPED_TRACE(p.name);
    Profile::Data()->items.clear();
    Profile::SetLuckySpinAwardIndex(0);
    Profile::SetCampaignAwardIndex(0);
    Profile::SetDailyAwardIndex(0);
    // All three lists are emptied and just the tested one is filled, so a picker that read another
    // source's list would not find the gem of 50.
    Asset().luckySpinRewards.clear();
    Asset().campaignRewards.clear();
    Asset().dailyRewards.clear();
    p.list = {R(Type::Ball, 1, 40), R(Type::Gem, 50)};
    Own({R(Type::Ball, 1)});
    // Index 0 skips the owned ball, index 1 is the gem itself, index 2 wraps past the ball.
    for (int expectedIndex : {1, 2, 3}) {
      EXPECT_TRUE(Same(p.pick(), R(Type::Gem, 50)));
      EXPECT_EQ(p.index(), expectedIndex);
    }
    // The other sources' positions stay where they were.
    EXPECT_EQ(
        Profile::LuckySpinAwardIndex() + Profile::CampaignAwardIndex() + Profile::DailyAwardIndex(),
        3);

    // An empty entry counts as a real pick and uses up a position, so the next pick gets the
    // character, with its cost of 70 intact, and the index ends at 2.
    p.setIndex(0);
    p.list = {R(Type::Empty, 0), R(Type::Character, 2, 70)};
    EXPECT_TRUE(Same(p.pick(), R(Type::Empty, 0)));
    EXPECT_TRUE(Same(p.pick(), R(Type::Character, 2, 70)));
    EXPECT_EQ(p.index(), 2);
  }
}

TEST_F(RewardsTest, NothingUsableGivesTheSourcesGemsAndLeavesTheIndex) {
  struct Case {
    const char* name;
    std::vector<CustomRewardModel> list;
  };
  const std::vector<Case> cases = {
      {"empty list", {}},
      {"all items owned", {R(Type::Ball, 3, 10), R(Type::Trampoline, 2, 10)}},
  };
  // The lucky spin takes its substitute amount from an ad place, while the campaign and daily
  // sources both give 200.
  const int luckyGems = Kel::Ad::Places::luckyAgain().reward;
  ASSERT_EQ(luckyGems, 5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Profile::Data()->items.clear();
    // Ownership goes by type and value, so these items match the listed ones even though their
    // costs, 0 here and 10 in the list, differ.
    Own({R(Type::Ball, 3), R(Type::Trampoline, 2)});
    Asset().luckySpinRewards = c.list;
    Asset().campaignRewards = c.list;
    Asset().dailyRewards = c.list;
    // Starting at 4 rather than 0 lets the checks below tell an index left alone from one reset to
    // 0 as well as from one moved to 5.
    Profile::SetLuckySpinAwardIndex(4);
    Profile::SetCampaignAwardIndex(4);
    Profile::SetDailyAwardIndex(4);

    EXPECT_TRUE(Same(Rewards::GetLuckySpinReward(), R(Type::Gem, luckyGems)));
    EXPECT_TRUE(Same(Rewards::GetCampaignReward(), R(Type::Gem, 200)));
    const auto days = Rewards::GetDailyRewards(2);
    // The substitute fills each requested day, so the list keeps the length asked for even when
    // the source has nothing to offer.
    ASSERT_EQ(days.size(), 2u);
    for (const auto& day : days)
      EXPECT_TRUE(Same(day, R(Type::Gem, 200))) << Show(day);
    EXPECT_EQ(Profile::LuckySpinAwardIndex(), 4);
    EXPECT_EQ(Profile::CampaignAwardIndex(), 4);
    EXPECT_EQ(Profile::DailyAwardIndex(), 4);
  }
}

TEST_F(RewardsTest, SeveralDailyRewardsPreviewWithoutConsuming) {
  Asset().dailyRewards = {R(Type::Gem, 10), R(Type::Ball, 1, 5), R(Type::Gem, 20),
                          R(Type::Gem, 30)};
  Own({R(Type::Ball, 1)});
  Profile::SetDailyAwardIndex(4);
  // Positions 4, 5 and 6 are 0, 1 (owned, so on to 2) and 2.
  const auto days = Rewards::GetDailyRewards(3);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_TRUE(Same(days[0], R(Type::Gem, 10))) << Show(days[0]);
  EXPECT_TRUE(Same(days[1], R(Type::Gem, 20))) << Show(days[1]);
  // Each day scans from its own position without regard to what an earlier day gave, so the owned
  // ball at position 1 makes days two and three show the same gem.
  EXPECT_TRUE(Same(days[2], R(Type::Gem, 20))) << Show(days[2]);
  // Only the first day is consumed: the index goes from 4 to 5, not to 7. A request for no days,
  // checked next, moves nothing.
  EXPECT_EQ(Profile::DailyAwardIndex(), 5);
  EXPECT_TRUE(Rewards::GetDailyRewards(0).empty());
  EXPECT_EQ(Profile::DailyAwardIndex(), 5);
}

TEST_F(RewardsTest, AlreadyHasItemReadsTheProfilesItems) {
  EXPECT_FALSE(Rewards::AlreadyHasItem(R(Type::Character, 3)));
  Own({R(Type::Character, 3)});
  EXPECT_TRUE(Rewards::AlreadyHasItem(R(Type::Character, 3)));
  // The value is part of the identity, so owning character 3 says nothing about character 2.
  EXPECT_FALSE(Rewards::AlreadyHasItem(R(Type::Character, 2)));
}

}  // namespace
