/*
 * Presents one reward and grants it at most once. A caller picks the occasion with SetLuckyReward,
 * SetDailyReward or SetCampaignReward, which fill reward_ and wire the buttons; these lead to
 * ClaimReward. Gems are paid out and the popup closes after a delay, while an item is added to the
 * profile, shown on the chest and offered for use through useAction_. claimed_ guards the grant,
 * and PreClose runs the caller's callBack_ once, whether or not anything was claimed.
 */
#include "game/screens/Popup_Reward.h"

#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "framework/core/ButtonEx.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/Popup_Confirm.h"
#include "framework/screens/UiShowHide.h"
#include "framework/widgets/SimpleAnimation.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Segment.h"
#include "game/modes/CampainLogic.h"
#include "game/profile/Profile.h"
#include "game/rewards/Rewards.h"
#include "game/ui/ResourcePresenters.h"
#include "platform/log/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "services/profile/Profile.h"

namespace {

using Type = CustomRewardModel::RewardType;

/// The group of a character's win animations.
constexpr int kCelebrateGroup = 4;
/// Won items turn a little from the viewer, so they read as solid.
constexpr float kShowcaseYaw = 155.0f;

// Buttons and labels are shown and hidden through their parent object, so whatever shares that
// parent appears and disappears with them. A part without a parent gives null and is left as it
// is.
Platform::GameObject* Container(const Platform::Component* part) {
  if (part == nullptr)
    return nullptr;
  Platform::Transform* parent = part->transform().parent();
  return parent != nullptr ? &parent->gameObject() : nullptr;
}

template <class T>
void ShowContainer(const Platform::Ref<T>& part, bool shown) {
  if (Platform::GameObject* container = Container(part.get()))
    container->SetActive(shown);
}

template <class T>
void SetShown(const Platform::Ref<T>& part, bool shown) {
  if (part)
    part->SetActive(shown);
}

void SubscribeClick(const Platform::Ref<Platform::Button>& button, std::function<void()> onClick) {
  if (button)
    button->onClick.Subscribe(std::move(onClick));
}

/// A showcase copy stands still, facing the viewer, with its flight effects off.
void Freeze(Platform::GameObject& model) {
  for (Platform::ParticleSystem* effect :
       model.GetComponentsInChildren<Platform::ParticleSystem>(true))
    effect->setEnabled(false);
  // The pose is local to the stage the model was created under, so the model sits at the stage's
  // origin whatever position it was created with.
  model.transform().SetLocalPositionAndRotation(
      glm::vec3(0.0f), glm::angleAxis(glm::radians(kShowcaseYaw), glm::vec3(0.0f, 1.0f, 0.0f)));
}

/// The won item becomes the one the player races with.
void Select(const CustomRewardModel& item) {
  // Gems and blanks match no branch and leave the player's choices unchanged.
  if (item.rewardType == Type::Character)
    Kel::Profile::SetCharacterId(item.value);
  else if (item.rewardType == Type::Ball)
    Kel::Profile::SetBallId(item.value);
  else if (item.rewardType == Type::Trampoline)
    Kel::Profile::SetTrampolineId(item.value);
}

}  // namespace

// The number goes to the item animator through OpenChest: 0 for a ball, 1 for a character, 2 for a
// trampoline. ClaimReward returns before OpenChest for the other types, so -1 does not reach the
// animator from there.
int Popup_Reward::AnimationIndex(Type type) {
  switch (type) {
    case Type::Ball:
      return 0;
    case Type::Character:
      return 1;
    case Type::Trampoline:
      return 2;
    default:
      return -1;
  }
}

void Popup_Reward::Start() {
  const Platform::Ref<Popup_Reward> self(this);
  SubscribeClick(loseIt, [self] {
    if (self)
      self->Back();
  });
}

// Does nothing for other types, so callers may pass the reward unchecked. For gems the chest gives
// way to the gem picture, as there is nothing to open.
void Popup_Reward::ShowGemReward(const CustomRewardModel& reward) {
  if (reward.rewardType != Type::Gem)
    return;
  SetShown(chest, false);
  SetShown(gem, true);
  SetShown(gemIndicator, true);
  if (gemValueLabel) {
    ShowContainer(gemValueLabel, true);
    gemValueLabel->SetText(std::to_string(reward.value));
  }
}

void Popup_Reward::ShowAll(const Platform::Ref<Platform::Button>& layoutOf) {
  // The shown containers stack at once, before the show animation measures them.
  if (layoutOf) {
    // layoutOf serves only to find the canvas; with an empty reference the layout step is skipped
    // and the show animation still runs.
    if (Platform::Canvas* canvas =
            Platform::RectTransformUtility::FindCanvas(layoutOf->gameObject()))
      canvas->UpdateLayout();
  }
  Corvix::UiShowHide::ShowAll(gameObject());
}

Popup_Reward* Popup_Reward::SetLuckyReward(const CustomRewardModel& reward,
                                           std::function<void()> showAdButton) {
  // Kept for PreClose, not run on the claim, so the wheel goes on only when this popup closes.
  callBack_ = std::move(showAdButton);
  reward_ = reward;
  ShowContainer(claimButton, true);
  ShowGemReward(reward);
  const Platform::Ref<Popup_Reward> self(this);
  SubscribeClick(claimButton, [self] {
    if (self)
      self->ClaimReward(self->reward_);
  });
  ShowAll(claimButton);
  return this;
}

// Asks for a single reward; an empty list gives a default model instead of reading the front of
// nothing. No callback is stored, so closing notifies nobody.
Popup_Reward* Popup_Reward::SetDailyReward() {
  ShowContainer(claimButton, true);
  const std::vector<CustomRewardModel> rewards = Rewards::GetDailyRewards(1);
  reward_ = rewards.empty() ? CustomRewardModel{} : rewards.front();
  ShowGemReward(reward_);
  const Platform::Ref<Popup_Reward> self(this);
  SubscribeClick(claimButton, [self] {
    if (self)
      self->ClaimReward(self->reward_);
  });
  ShowAll(claimButton);
  return this;
}

// Offers the same reward for an ad or for gems. Both ways mark the campaign reward as collected
// before claiming it, whereas loseIt merely goes back and leaves the mark alone.
Popup_Reward* Popup_Reward::SetCampaignReward(std::function<void()> restartLevelRoad) {
  callBack_ = std::move(restartLevelRoad);
  ShowContainer(adButton, true);
  ShowContainer(buyButton, true);
  if (loseIt)
    loseIt->gameObject().SetActive(true);
  reward_ = Rewards::GetCampaignReward();
  const Platform::Ref<Popup_Reward> self(this);
  if (adButton) {
    adButton->Setup("Claim", Kel::Ad::Places::campaignWinClaim(), [self] {
      if (!self)
        return;
      Kel::Profile::SetCampaignRewardCollected(true);
      self->ClaimReward(self->reward_);
    });
  }
  // Wired before the type is looked at; for gems the block below hides the buy button's container
  // again.
  SetupBuyButton(reward_);
  if (reward_.rewardType == Type::Gem) {
    ShowGemReward(reward_);
    // Gems are not sold for gems.
    ShowContainer(buyButton, false);
  }
  if (adButton)
    ShowAll(adButton->watchAdButton);
  else
    ShowAll({});
  return this;
}

// The handler holds its own copy of the reward, so the price it checks, the sum it spends and the
// item it grants belong together even if reward_ changes later.
void Popup_Reward::SetupBuyButton(const CustomRewardModel& reward) {
  if (buyCostLabel)
    buyCostLabel->SetText(std::to_string(reward.cost));
  const Platform::Ref<Popup_Reward> self(this);
  SubscribeClick(buyButton, [self, reward] {
    // ClaimReward has this test too, but here it must come before the payment: otherwise a press
    // after the ad's claim would cost gems and grant nothing.
    if (!self || self->claimed_)
      return;
    if (Infrastructure::Profile::Gems() < reward.cost) {
      if (auto* confirm = Corvix::GameManager::OpenPopup<Corvix::Popup_Confirm>())
        confirm->Setup(kNotEnoughGems, true, false, nullptr);
      return;
    }
    // Disabled before the payment so that one purchase is under way at a time; only a refusal
    // enables it again.
    Corvix::ButtonEx::SetInteractable(self->buyButton.get(), false);
    if (!Infrastructure::Profile::SpendGems(reward.cost,
                                            CustomRewardModel::TypeName(reward.rewardType),
                                            std::to_string(reward.value))) {
      // The profile refused the payment: nothing is given for it.
      Corvix::ButtonEx::SetInteractable(self->buyButton.get(), true);
      return;
    }
    UiGemsPresenter::Remove(reward.cost);
    Kel::Profile::SetCampaignRewardCollected(true);
    self->ClaimReward(reward);
  });
}

// Ownership and use are separate steps. An item belongs to the player as soon as it is claimed,
// but it becomes the selected one only when useButton runs useAction_; leaving through loseIt
// keeps the item and the old choice.
void Popup_Reward::ClaimReward(const CustomRewardModel& reward) {
  // A second press, or an ad paying after the gems did, grants nothing more.
  if (claimed_)
    return;
  claimed_ = true;
  Corvix::ButtonEx::SetInteractable(claimButton.get(), false);
  const Platform::Ref<Popup_Reward> self(this);
  switch (reward.rewardType) {
    case Type::Gem: {
      // The profile is credited before the delay starts, so the gems do not depend on the popup
      // staying open.
      Infrastructure::Profile::EarnGems(reward.value, "daily", "0");
      // The gems start from the value label, or from the popup itself when there is no label.
      Platform::Transform& from = gemValueLabel ? gemValueLabel->transform() : transform();
      UiGemsPresenter::Add(from, reward.value);
      // The amount is captured by value, so the presenter gets the same number back without
      // needing the popup; only the closing does.
      DelayCall(kGemCloseDelay, [self, value = reward.value] {
        UiGemsPresenter::Remove(value);
        if (self)
          Corvix::GameManager::ClosePopup(self.get());
      });
      return;
    }
    case Type::Character:
    case Type::Ball:
    case Type::Trampoline:
      useAction_ = [self, reward] {
        Select(reward);
        if (self)
          self->UseReward(reward);
      };
      break;
    // Gems and items are handled above, so a blank reward ends here: nothing is added and the
    // popup closes.
    default:
      Platform::Log::Error("Reward Type is not valid");
      Corvix::GameManager::ClosePopup(this);
      return;
  }
  // Added before the display is built. ShowItem may fail for want of a stage or a model, and its
  // result is ignored, so the player has the item either way.
  Kel::Profile::Items::Add(reward);
  Platform::Log::Info("[Reward] chest opened: " + Kel::Profile::Items::GenerateSku(reward));
  ShowItem(reward);
  SubscribeClick(useButton, [self] {
    if (self && self->useAction_) {
      // Once: the action closes the popup and rebuilds the level.
      std::function<void()> use = std::move(self->useAction_);
      // A moved-from std::function may hold anything, so the explicit null is what makes a second
      // press do nothing.
      self->useAction_ = nullptr;
      use();
    }
  });
  OpenChest(AnimationIndex(reward.rewardType));
}

// Builds a display copy under the chest's first child. Returns false when that child is missing or
// the factory gives no model.
bool Popup_Reward::ShowItem(const CustomRewardModel& reward) {
  Platform::Transform* stage =
      chest && chest->transform().childCount() > 0 ? chest->transform().GetChild(0) : nullptr;
  if (stage == nullptr) {
    Platform::Log::Warning("[Reward] the chest has no place for the won item");
    return false;
  }
  Platform::GameObject* model = nullptr;
  switch (reward.rewardType) {
    case Type::Character:
      if (Player* player = Kel::Factory::Players::Create<Player, Bot>(reward.value, stage, false)) {
        model = &player->gameObject();
        // The copy is for show only: without its movement component, nothing of that kind works
        // against the pose Freeze sets below.
        if (player->movement)
          Platform::Destroy(player->movement.get());
        Platform::Transform& body = player->transform();
        // The animation is looked up on the player's first child, not on the player; if either is
        // missing, the model simply stands there.
        if (body.childCount() > 0) {
          if (auto* animation =
                  body.GetChild(0)->gameObject().GetComponent<Corvix::SimpleAnimation>())
            animation->PlayRandom(kCelebrateGroup, Corvix::SimpleAnimation::Mode::StopPrevious);
        }
      }
      break;
    case Type::Ball:
      if (Platform::Transform* ball = Kel::Factory::Balls::Create(reward.value, stage))
        model = &ball->gameObject();
      break;
    case Type::Trampoline:
      if (Trampoline* trampoline =
              Kel::Factory::Trampolines::Create<Trampoline>(reward.value, stage))
        model = &trampoline->gameObject();
      break;
    default:
      break;
  }
  if (model == nullptr)
    return false;
  Freeze(*model);
  return true;
}

// Switches the popup from offering the reward to showing it. It hides all three offer containers
// because it does not know which setup ran, and it shows loseIt, which only the campaign setup has
// switched on before.
void Popup_Reward::OpenChest(int rewardAnimationIndex) {
  ShowContainer(buyButton, false);
  ShowContainer(adButton, false);
  ShowContainer(claimButton, false);
  ShowContainer(useButton, true);
  if (loseIt)
    loseIt->gameObject().SetActive(true);
  if (useButton) {
    // The containers have just been swapped, so the layout is brought up to date before the
    // buttons' show animations, for the same reason as in ShowAll.
    if (Platform::Canvas* canvas =
            Platform::RectTransformUtility::FindCanvas(useButton->gameObject()))
      canvas->UpdateLayout();
    Corvix::UiShowHide::ShowAll(useButton->gameObject());
  }
  if (loseIt)
    Corvix::UiShowHide::ShowAll(loseIt->gameObject());
  if (chestAnimator)
    chestAnimator->SetTrigger(kOpenChestTrigger);
  // The trigger opens the chest and this number chooses the item's own animation, so both
  // animators must agree with AnimationIndex.
  if (itemAnimator)
    itemAnimator->SetInteger(kItemParameter, rewardAnimationIndex);
  Kel::GameSounds::Play(Kel::Factory::Sounds().openChest);
}

// Select has run by now, so the reset finds the new choice in the profile. The popup is closed
// first, ahead of the level being rebuilt.
void Popup_Reward::UseReward(const CustomRewardModel& reward) {
  Platform::Log::Info("[Reward] using " + Kel::Profile::Items::GenerateSku(reward));
  Corvix::GameManager::ClosePopup(this);
  Kel::CampainLogic::ResetGame();
}

float Popup_Reward::PreClose() {
  // Once, however the popup closes.
  if (!closing_) {
    closing_ = true;
    if (callBack_) {
      // Moved out and cleared before the call, so a callback that leads back here finds nothing
      // left to run. The base class still decides the returned value.
      std::function<void()> onClose = std::move(callBack_);
      callBack_ = nullptr;
      onClose();
    }
  }
  return GameState::PreClose();
}
