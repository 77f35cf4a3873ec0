// Rewards: which configured reward each source hands out next. Every source walks its KelReward
// list in order from the position stored in the game profile, skipping items the player owns;
// nothing is random. Showing, selling and granting the reward is the popups' business.
#pragma once

#include <optional>
#include <vector>

#include "game/config/CustomRewardModel.h"

class Rewards {
 public:
  /// From `currentIndex` on, wrapping once round the list, the first reward the player can use:
  /// gems always, an item only when not owned. None for an empty or fully owned list.
  static std::optional<CustomRewardModel> GetFirstAvailableReward(
      const std::vector<CustomRewardModel>& rewards, int currentIndex);
  /// The next lucky-spin reward; moves the lucky-spin position by one when the list had one,
  /// else the lucky-again advert's gems.
  static CustomRewardModel GetLuckySpinReward();
  /// The next campaign-road reward; moves the campaign position by one, else 200 gems.
  static CustomRewardModel GetCampaignReward();
  /// The rewards of the next `rewardDays` days; only the first day moves the daily position,
  /// so the later days are a preview. A day with nothing usable gets 200 gems.
  static std::vector<CustomRewardModel> GetDailyRewards(int rewardDays);
  static bool AlreadyHasItem(const CustomRewardModel& reward);
};
