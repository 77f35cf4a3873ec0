// The reward configuration asset: the shipped lists name only items the factory has, give each
// of them a place in the campaign and daily lists at a price, and keep the lucky list's gems on
// the wheel; the authoring check's messages; a broken asset leaves usable lists and a log line.
#include "game/config/KelReward.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "ScratchFolder.h"
#include "framework/FrameworkModule.h"
#include "framework/core/ResourceFiles.h"
#include "game/factory/Factory.h"
#include "game/profile/Profile.h"
#include "game/rewards/Rewards.h"
#include "platform/resources/ResourceIndex.h"

namespace {

using Type = CustomRewardModel::RewardType;

// The cost defaults to 0 because the checks below ask no price of gem or empty entries. An item
// built without a cost trips the item cost check.
CustomRewardModel R(Type type, int value, int cost = 0) {
  CustomRewardModel r;
  r.rewardType = type;
  r.value = value;
  r.cost = cost;
  return r;
}

class ShippedRewardsTest : public KelTest::SceneFixture {
 protected:
  // The base fixture already has an engine running when this body starts, so the new resource
  // roots only take effect through the Restart at the end. The index has to be written before that
  // restart.
  ShippedRewardsTest() {
    // The game's own catalogue, as the build makes it, so the factory sees the shipped items.
    EXPECT_TRUE(Platform::WriteResourceIndex(KEL_RESOURCES, catalogue_.path()));
    auto options = DefaultOptions();
    // Two roots work together: the scratch folder holds the generated index and KEL_RESOURCES
    // holds the assets themselves.
    options.resourceRoots = {catalogue_.path(), KEL_RESOURCES};
    Restart(options);
  }
  KelTest::ScratchFolder catalogue_;
};

TEST_F(ShippedRewardsTest, ListsNameFactoryItemsAtAPriceAndWheelGems) {
  // Opened before the asset is fetched, so that whatever its loading logs is caught here.
  KelTest::LogCapture log;
  const KelReward& asset = KelReward::Instance();
  EXPECT_TRUE(log.Problems().empty()) << log.Problems().front();
  EXPECT_TRUE(asset.OnValidate().empty());

  const std::map<Type, std::string_view> folders = {
      {Type::Character, Kel::Factory::kPlayersFolder},
      {Type::Ball, Kel::Factory::kBallsFolder},
      {Type::Trampoline, Kel::Factory::kTrampolinesFolder}};
  std::map<Type, int> counts;
  for (const auto& [type, folder] : folders) {
    // The number of files in a kind's folder is its item count, so valid indexes run from 0 to
    // count - 1.
    counts[type] =
        static_cast<int>(Corvix::ResourceFiles::FindAll(std::string(folder), false).size());
    // With a single item the loop over indexes from 1 at the end would check nothing and pass.
    EXPECT_GT(counts[type], 1) << folder;
  }

  // everyItem marks the lists that must offer the whole range of items. The lucky list may leave
  // some out.
  struct List {
    const char* name;
    const std::vector<CustomRewardModel>& rewards;
    bool everyItem;
  };
  for (const List& list :
       {List{"lucky", asset.luckySpinRewards, false}, List{"campaign", asset.campaignRewards, true},
        List{"daily", asset.dailyRewards, true}}) {
    SCOPED_TRACE(list.name);
    // An empty lucky list would otherwise pass, since the loop over its entries would not run.
    ASSERT_FALSE(list.rewards.empty());
    // A fresh set for each list: an item may stand in both the campaign and the daily list, but
    // only once in either.
    std::set<std::pair<Type, int>> items;
    for (const auto& r : list.rewards) {
      if (r.rewardType == Type::Gem) {
        EXPECT_GT(r.value, 0);
        if (std::string_view(list.name) == "lucky") {
          // Only the lucky list is tied to the wheel's fields; campaign and daily gems may be any
          // positive amount.
          EXPECT_NE(std::find(KelReward::kWheelGems.begin(), KelReward::kWheelGems.end(), r.value),
                    KelReward::kWheelGems.end())
              << r.value << " gems is no field of the wheel";
        }
        continue;
      }
      if (r.rewardType == Type::Empty)
        continue;
      // Must stop the test on failure: counts[] below would add a zero entry for a type it does
      // not know.
      ASSERT_TRUE(KelReward::IsItemType(r.rewardType));
      // The factory wraps an index past its count: such an entry would grant a copy of another.
      EXPECT_GT(r.value, 0);
      // With 4 balls in the folder the values 1 to 3 pass, and 4 fails.
      EXPECT_LT(r.value, counts[r.rewardType]) << static_cast<int>(r.rewardType);
      EXPECT_GT(r.cost, 0);
      EXPECT_TRUE(items.insert({r.rewardType, r.value}).second)
          << "twice: " << static_cast<int>(r.rewardType) << " " << r.value;
    }
    if (!list.everyItem)
      continue;
    // Item 0 of each kind is the new player's own; every other one has a place.
    for (const auto& [type, count] : counts) {
      // For a count of 4 this looks for 1, 2 and 3 in the set gathered above.
      for (int v = 1; v < count; ++v)
        EXPECT_TRUE(items.count({type, v})) << static_cast<int>(type) << " " << v << " missing";
    }
  }

  // Thirty campaign levels claim ten road rewards: several of them must be unlocks.
  Corvix::RegisterModule();
  // Claiming works on the profile, so the module and the profile's data type are set up before the
  // first claim.
  Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
  int unlocks = 0;
  for (int block = 0; block < 10; ++block) {
    const CustomRewardModel r = Rewards::GetCampaignReward();
    // Gems are dropped by the type test before Add is called, and an item that Add turns down is
    // not counted as an unlock.
    if (KelReward::IsItemType(r.rewardType) && Kel::Profile::Items::Add(r))
      ++unlocks;
  }
  EXPECT_GE(unlocks, 4);
}

// Needs no engine: the lists are filled by hand and OnValidate runs on the local object.
TEST(KelRewardValidation, NamesEachProblemByListPositionAndCheck) {
  KelReward asset;
  // Positions count from 0. The empty field at 0 is allowed here, and the ball at 2 fails both
  // value and cost, so it yields two messages, value first.
  asset.luckySpinRewards = {R(Type::Empty, 0), R(Type::Gem, 0), R(Type::Ball, 0, 0)};
  // The gem entry has no cost and passes. Empty is refused here although the lucky list accepts
  // it.
  asset.campaignRewards = {R(Type::Gem, 10), R(Type::Empty, 0), R(Type::Character, 2, 0)};
  // The last entry is sound and must add no message. It shows that the check does not simply
  // report each item.
  asset.dailyRewards = {R(Type::Trampoline, -1, 5), R(Type::Gem, -3), R(Type::Ball, 1, 0),
                        R(Type::Ball, 2, 9)};
  KelTest::LogCapture log;
  const std::vector<std::string> expected = {
      "Lucky spin reward 1th has gem value less or equal to zero",
      "Lucky spin reward 2th has item value less or equal to zero",
      "Lucky spin reward 2th has item cost less or equal to zero",
      "Campaign reward 1th has invalid type of Empty",
      "Campaign reward 2th has item cost less or equal to zero",
      "Daily reward 0th has item value less or equal to zero",
      "Daily reward 1th has gem value less or equal to zero",
      "Daily reward 2th has item cost less or equal to zero",
  };
  EXPECT_EQ(asset.OnValidate(), expected);
  // Each returned message is also logged once.
  EXPECT_EQ(log.Problems().size(), expected.size());
}

class BrokenRewardAssetTest : public KelTest::SceneFixture {
 protected:
  // Writes the text as the reward asset in a root placed first, ahead of the default ones, then
  // starts a new engine on it. The module and the profile type are registered again after each
  // restart, because the claims in the test run on the new engine.
  void RestartWithAsset(const std::string& json) {
    std::filesystem::create_directories(assets_ / "Configs");
    std::ofstream(assets_ / "Configs/KelReward.json") << json;
    auto options = DefaultOptions();
    options.resourceRoots.insert(options.resourceRoots.begin(), assets_.path());
    Restart(options);
    Corvix::RegisterModule();
    Infrastructure::Profile::SetDataType<Kel::Model::ProfileModel>();
  }
  KelTest::ScratchFolder assets_;
};

TEST_F(BrokenRewardAssetTest, BadEntriesAreLoggedAndThePicksFallBack) {
  struct Case {
    const char* name;
    const char* json;
  };
  // The cases go from the outside in: unreadable text, a readable file without the section, lists
  // that are not lists, and well-formed entries whose type number is unknown.
  const std::vector<Case> cases = {
      {"not JSON", "{\"KelReward\": [1, "},
      {"no section", R"({"Reward": {"campaignRewards": []}})"},
      {"lists of the wrong shape",
       R"({"KelReward": {"campaignRewards": "Ball 1", "dailyRewards": {"rewardType": 2},
                         "luckySpinRewards": 7}})"},
      {"unknown types",
       R"({"KelReward": {"campaignRewards": [{"rewardType": 9, "cost": 5, "value": 1}],
                         "dailyRewards": [{"rewardType": -1, "cost": 5, "value": 1}],
                         "luckySpinRewards": [{"rewardType": 12, "value": 3}]}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RestartWithAsset(c.json);
    // Opened after the restart so that it listens to the new engine, and before Instance(), where
    // the asset's problems are expected to show.
    KelTest::LogCapture log;
    const KelReward& asset = KelReward::Instance();
    EXPECT_FALSE(log.Problems().empty());
    EXPECT_TRUE(asset.campaignRewards.empty());
    EXPECT_TRUE(asset.dailyRewards.empty());
    EXPECT_TRUE(asset.luckySpinRewards.empty());
    const CustomRewardModel campaign = Rewards::GetCampaignReward();
    EXPECT_EQ(campaign.rewardType, Type::Gem);
    // With no list to pick from, the campaign gives 200 gems and the lucky spin a value of 5.
    EXPECT_EQ(campaign.value, 200);
    EXPECT_EQ(Rewards::GetLuckySpinReward().value, 5);
    // The fallback claim leaves the award index at 0, so it uses up no place in the list.
    EXPECT_EQ(Kel::Profile::CampaignAwardIndex(), 0);
  }
}

}  // namespace
