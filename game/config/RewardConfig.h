// The reward section of the game's dynamic configuration: the campaign win's gem amount, the
// reward for following the social page, and two entries kept for the designers.
#pragma once

#include <string>
#include <vector>

#include "game/config/RewardModel.h"
#include "platform/serialize/Json.h"

namespace Kel::Model {

struct Reward {
  struct Item {
    std::string title;
    RewardModel model;
    TypeValue price;
    KEL_FIELDS(title, model, price)
  };

  /// Gems offered on the campaign win screen.
  int winRewardGem = 10;
  /// Reward for following the social page; its value parses as an integer, 10 when it does not.
  RewardModel instagram;
  /// Configuration only; nothing reads it.
  RewardModel campainWinSample;
  /// Configuration only; nothing reads it.
  std::vector<Item> rewardList;
  KEL_FIELDS(winRewardGem, instagram, campainWinSample, rewardList)
};

}  // namespace Kel::Model
