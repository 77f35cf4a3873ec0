/*
 * Chooses the next reward for the lucky spin, the campaign and the daily list. Each choice starts
 * at a position read from the profile, searches the configured list circularly and, if it finds
 * something, stores the position plus one. Positions are stored unwrapped and reduced to the
 * list's length only during the search. Choosing does not mark an item as owned; that check reads
 * the profile's item list.
 */
#include "game/rewards/Rewards.h"

#include <cassert>
#include <cstddef>

#include "game/ads/Ad.h"
#include "game/config/KelReward.h"
#include "game/profile/Profile.h"

namespace {

using Type = CustomRewardModel::RewardType;

CustomRewardModel GemReward(int32_t gems) {
  CustomRewardModel reward;
  reward.rewardType = Type::Gem;
  reward.cost = 0;
  reward.value = gems;
  return reward;
}

/// Picks from `rewards` at the stored position and moves that position by one when it picked.
template <class Get, class Set>
std::optional<CustomRewardModel> PickAndAdvance(const std::vector<CustomRewardModel>& rewards,
                                                Get get, Set set) {
  const int index = get();
  auto reward = Rewards::GetFirstAvailableReward(rewards, index);
  // The position moves one past where the search began, not past the entry found. From 1, with
  // entries 1 and 2 owned, entry 3 is returned and 2 is stored.
  if (reward)
    set(index + 1);
  return reward;
}

}  // namespace

std::optional<CustomRewardModel> Rewards::GetFirstAvailableReward(
    const std::vector<CustomRewardModel>& rewards, int currentIndex) {
  assert(currentIndex >= 0);
  // Signed on purpose: with an unsigned size a negative index would not wrap as intended. For n =
  // 5, index 7 starts at 2 and index -1 at 4.
  const auto n = static_cast<long long>(rewards.size());
  // Also guards the remainder below against division by zero.
  if (n == 0)
    return std::nullopt;
  // A negative start would be our own mistake; wrap it like any other so release builds still
  // hand out a reward.
  const long long start = ((static_cast<long long>(currentIndex) % n) + n) % n;
  // Exactly n steps visit each entry once, so the search ends even when every entry is an owned
  // item.
  for (long long step = 0; step < n; ++step) {
    const CustomRewardModel& reward = rewards[static_cast<size_t>((start + step) % n)];
    if (reward.rewardType == Type::Gem || !AlreadyHasItem(reward))
      return reward;
  }
  return std::nullopt;
}

CustomRewardModel Rewards::GetLuckySpinReward() {
  auto reward = PickAndAdvance(
      KelReward::Instance().luckySpinRewards, [] { return Kel::Profile::LuckySpinAwardIndex(); },
      [](int value) { Kel::Profile::SetLuckySpinAwardIndex(value); });
  // The fallback leaves the stored position where it was.
  return reward ? *reward : GemReward(Kel::Ad::Places::luckyAgain().reward);
}

CustomRewardModel Rewards::GetCampaignReward() {
  auto reward = PickAndAdvance(
      KelReward::Instance().campaignRewards, [] { return Kel::Profile::CampaignAwardIndex(); },
      [](int value) { Kel::Profile::SetCampaignAwardIndex(value); });
  return reward ? *reward : CustomRewardModel{};
}

std::vector<CustomRewardModel> Rewards::GetDailyRewards(int rewardDays) {
  std::vector<CustomRewardModel> days;
  if (rewardDays <= 0)
    return days;
  days.reserve(static_cast<size_t>(rewardDays));
  const std::vector<CustomRewardModel>& list = KelReward::Instance().dailyRewards;
  // Read once before the loop, because day 0 advances the stored position. With start 4, three
  // days search from 4, 5 and 6; rereading it each time would shift the later days by one.
  const int start = Kel::Profile::DailyAwardIndex();
  for (int d = 0; d < rewardDays; ++d) {
    // Each day searches on its own, so neighbours can match: if entry 5 is owned, the searches
    // from 5 and from 6 both give entry 6.
    auto reward = GetFirstAvailableReward(list, start + d);
    if (d == 0 && reward)
      Kel::Profile::SetDailyAwardIndex(Kel::Profile::DailyAwardIndex() + 1);
    days.push_back(reward ? *reward : CustomRewardModel{});
  }
  return days;
}

bool Rewards::AlreadyHasItem(const CustomRewardModel& reward) {
  return Kel::Profile::Items::Exist(reward);
}
