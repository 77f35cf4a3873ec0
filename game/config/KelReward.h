// KelReward, the reward configuration asset (Configs/KelReward): the ordered reward lists of the
// lucky spin, the campaign road and the daily reward. Which entry a player gets, and the
// positions in the lists, belong to Rewards and the game profile.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/core/StaticConfig.h"
#include "game/config/CustomRewardModel.h"
#include "platform/serialize/Json.h"

class KelReward : public Corvix::StaticConfig<KelReward> {
 public:
  static constexpr const char* kTypeName = "KelReward";
  static constexpr const char* kAssetName = "KelReward";

  /// The gem amounts printed on the lucky wheel's gem fields; the wheel only shows the chosen
  /// reward, so a lucky-spin gem amount must be one of these.
  static constexpr std::array<int32_t, 4> kWheelGems{25, 50, 100, 200};

  std::vector<CustomRewardModel> luckySpinRewards;
  std::vector<CustomRewardModel> campaignRewards;
  std::vector<CustomRewardModel> dailyRewards;
  KEL_FIELDS_DERIVED(Corvix::StaticConfigBase, luckySpinRewards, campaignRewards, dailyRewards)

  /// Character, Ball or Trampoline.
  static bool IsItemType(CustomRewardModel::RewardType type);
  static bool ValidateGemRewardValue(const CustomRewardModel& reward);
  static bool ValidateItemRewardValue(const CustomRewardModel& reward);
  static bool ValidateItemRewardCost(const CustomRewardModel& reward);
  static bool ValidateNonEmptyReward(const CustomRewardModel& reward);

  /// The authoring check: one message per problem ("Daily reward 3th has item cost less or
  /// equal to zero"), each also logged as an error. Blank fields pass in the lucky list only.
  std::vector<std::string> OnValidate() const;

  /// Drops entries of an unknown type: the asset is outside input and a stray number must not
  /// reach the pickers as an unlock that never counts as owned.
  void OnInitialize() override;
};
