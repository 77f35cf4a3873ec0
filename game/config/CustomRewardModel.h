// A reward of the reward lists: gems, or the unlock of a character, ball or trampoline by
// index, or nothing (a blank field of the lucky wheel).
#pragma once

#include <cstdint>
#include <string>

#include "platform/serialize/Json.h"

struct CustomRewardModel {
  enum class RewardType : int32_t { Gem = 0, Character = 1, Ball = 2, Trampoline = 3, Empty = 4 };

  RewardType rewardType = RewardType::Gem;
  /// Gem price at which the reward popup sells the item.
  int32_t cost = 0;
  /// Gems for Gem; the factory index of the item otherwise.
  int32_t value = 200;
  KEL_FIELDS(rewardType, cost, value)

  /// "Gem", "Character", "Ball", "Trampoline" or "Empty"; the number for any other value.
  static std::string TypeName(RewardType type) {
    switch (type) {
      case RewardType::Gem:
        return "Gem";
      case RewardType::Character:
        return "Character";
      case RewardType::Ball:
        return "Ball";
      case RewardType::Trampoline:
        return "Trampoline";
      case RewardType::Empty:
        return "Empty";
    }
    return std::to_string(static_cast<int32_t>(type));
  }
};
