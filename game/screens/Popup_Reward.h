// The popup through which every configured reward reaches the player: the lucky spin's, the
// daily one and the campaign road's chest. A gem reward is claimed and flies to the counters; an
// item reward is claimed (free, for a rewarded ad or for gems, by source), opens the chest with
// the won ball, character or trampoline standing in it as its real model, and can be put to use
// at once, which rebuilds the level behind the menu with it.
#pragma once

#include <functional>

#include "framework/screens/GameState.h"
#include "game/ads/Ad.h"
#include "game/config/CustomRewardModel.h"
#include "platform/animation/Animator.h"
#include "platform/object/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

class Popup_Reward : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Reward)

 public:
  // Each button's parent is its container, shown and hidden with it.
  Platform::Ref<AdButton> adButton;
  Platform::Ref<Platform::Button> claimButton;
  Platform::Ref<Platform::Button> useButton;
  Platform::Ref<Platform::Button> buyButton;
  Platform::Ref<Platform::Button> loseIt;
  Platform::Ref<Platform::Text> buyCostLabel;
  /// Optional; also where the claimed gems start flying from.
  Platform::Ref<Platform::Text> gemValueLabel;
  Platform::Ref<Platform::GameObject> gem;
  Platform::Ref<Platform::GameObject> gemIndicator;
  /// The won item's model is made under its first child.
  Platform::Ref<Platform::GameObject> chest;
  Platform::Ref<Platform::Animator> chestAnimator;
  Platform::Ref<Platform::Animator> itemAnimator;
  KEL_FIELDS(adButton, claimButton, useButton, buyButton, loseIt, buyCostLabel, gemValueLabel, gem,
             gemIndicator, chest, chestAnimator, itemAnimator)

  /// A claimed gem reward closes the popup this long after the gems start flying.
  static constexpr float kGemCloseDelay = 2.0f;
  static constexpr const char* kOpenChestTrigger = "OpenChest";
  static constexpr const char* kItemParameter = "MoveBallPlayerTrampoline";
  static constexpr const char* kNotEnoughGems = "Not enough gem!";

  /// A lucky-spin reward, claimed for free; `showAdButton` runs as the popup closes.
  Popup_Reward* SetLuckyReward(const CustomRewardModel& reward, std::function<void()> showAdButton);
  /// Today's daily reward (moves the daily position), claimed for free.
  Popup_Reward* SetDailyReward();
  /// The campaign road's next reward (moves the campaign position): claimed for a rewarded ad
  /// or, for an item, bought with gems. `restartLevelRoad` runs as the popup closes.
  Popup_Reward* SetCampaignReward(std::function<void()> restartLevelRoad);
  void SetupBuyButton(const CustomRewardModel& reward);
  /// Grants the reward once; later calls do nothing.
  void ClaimReward(const CustomRewardModel& reward);
  /// 0 ball, 1 character, 2 trampoline.
  void OpenChest(int rewardAnimationIndex);
  /// Closes and rebuilds the campaign level with the selection just made.
  void UseReward(const CustomRewardModel& reward);
  float PreClose() override;

  /// The item animator's value for a reward type; -1 for gems and nothing.
  static int AnimationIndex(CustomRewardModel::RewardType type);
  /// The reward being shown, once a set-up picked it.
  const CustomRewardModel& reward() const { return reward_; }
  bool claimed() const { return claimed_; }

 protected:
  void Start() override;

 private:
  void ShowGemReward(const CustomRewardModel& reward);
  void ShowAll(const Platform::Ref<Platform::Button>& layoutOf);
  /// The won item's model in the chest; false when it could not be made.
  bool ShowItem(const CustomRewardModel& reward);

  std::function<void()> callBack_;
  std::function<void()> useAction_;
  CustomRewardModel reward_;
  bool claimed_ = false;
  bool closing_ = false;
};
