/*
 * Cleans and checks the reward lists in two independent passes. Initialization removes entries
 * whose type number is outside the enum, while validation only reports bad values, costs and
 * blanks and leaves the lists as they are. The single-entry rules pass any type they don't
 * concern, so the list check can run them on every entry.
 */
#include "game/config/KelReward.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace {

constexpr const char* kLog = "[Reward] ";
using Type = CustomRewardModel::RewardType;

bool KnownType(Type type) {
  const auto n = static_cast<int32_t>(type);
  return n >= static_cast<int32_t>(Type::Gem) && n <= static_cast<int32_t>(Type::Empty);
}

// The position counts from 0: "Daily reward 3th" is the fourth entry.
void Check(std::vector<std::string>& problems, const std::string& prefix, size_t position, bool ok,
           const char* suffix) {
  if (!ok)
    problems.push_back(prefix + std::to_string(position) + suffix);
}

// One entry can give several messages: a Ball with value 0 and cost 0 gives two. An unknown type
// gives none, since no rule here covers it.
void ValidateList(std::vector<std::string>& problems, const std::vector<CustomRewardModel>& list,
                  const std::string& prefix, bool blanksAllowed) {
  for (size_t i = 0; i < list.size(); ++i) {
    const CustomRewardModel& r = list[i];
    Check(problems, prefix, i, KelReward::ValidateGemRewardValue(r),
          "th has gem value less or equal to zero");
    Check(problems, prefix, i, KelReward::ValidateItemRewardValue(r),
          "th has item value less or equal to zero");
    if (!blanksAllowed)
      Check(problems, prefix, i, KelReward::ValidateNonEmptyReward(r),
            "th has invalid type of Empty");
    Check(problems, prefix, i, KelReward::ValidateItemRewardCost(r),
          "th has item cost less or equal to zero");
  }
}

// Later entries move up: from types 0, 7, 2 the 7 goes and the 2 lands at index 1. The order of
// the rest is kept, and Empty (4) counts as known.
void DropUnknown(std::vector<CustomRewardModel>& list, const char* name) {
  const auto removed =
      std::erase_if(list, [](const CustomRewardModel& r) { return !KnownType(r.rewardType); });
  if (removed > 0)
    Platform::Log::Error(std::string(kLog) + "Configs/KelReward: " + std::to_string(removed) +
                         " entries of " + name + " have an unknown type; left out");
}

}  // namespace

bool KelReward::IsItemType(Type type) {
  return type == Type::Character || type == Type::Ball || type == Type::Trampoline;
}

bool KelReward::ValidateGemRewardValue(const CustomRewardModel& reward) {
  return reward.rewardType != Type::Gem || reward.value > 0;
}

// For an item the value is a factory index, so index 0 is reported too.
bool KelReward::ValidateItemRewardValue(const CustomRewardModel& reward) {
  return !IsItemType(reward.rewardType) || reward.value > 0;
}

bool KelReward::ValidateItemRewardCost(const CustomRewardModel& reward) {
  return !IsItemType(reward.rewardType) || reward.cost > 0;
}

bool KelReward::ValidateNonEmptyReward(const CustomRewardModel& reward) {
  return reward.rewardType != Type::Empty;
}

std::vector<std::string> KelReward::OnValidate() const {
  std::vector<std::string> problems;
  ValidateList(problems, luckySpinRewards, "Lucky spin reward ", true);
  ValidateList(problems, campaignRewards, "Campaign reward ", false);
  ValidateList(problems, dailyRewards, "Daily reward ", false);
  for (const auto& problem : problems)
    Platform::Log::Error(kLog + problem);
  return problems;
}

void KelReward::OnInitialize() {
  DropUnknown(luckySpinRewards, "luckySpinRewards");
  DropUnknown(campaignRewards, "campaignRewards");
  DropUnknown(dailyRewards, "dailyRewards");
}
