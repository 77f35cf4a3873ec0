// UiInstagramButton of the main menu's widgets (the rest of them live in MenuWidgets.cpp).
#include <string>

#include "framework/core/CommonEx.h"
#include "game/config/Config.h"
#include "game/screens/MenuWidgets.h"
#include "game/ui/ResourcePresenters.h"
#include "platform/device/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/profile/Profile.h"

namespace {

constexpr const char* kPlace = "instagram";
/// Paid when the configured amount is not a number.
constexpr int kDefaultReward = 10;

}  // namespace

void UiInstagramButton::Start() {
  const RewardModel& reward = Kel::Config::Rewards().instagram;
  if (rewardLabel) {
    rewardLabel->text = Corvix::CommonEx::Format(rewardLabel->text, {reward.value});
    rewardLabel->SetVerticesDirty();
  }
  // The buttons may outlive this component (they need not sit under it).
  const Platform::Ref<UiInstagramButton> self = this;
  const auto open = [self] {
    if (self)
      self->OpenInstagramPage();
  };
  if (getRewardButton)
    getRewardButton->onClick.Subscribe(open);
  if (justShowInstaButton && justShowInstaButton.get() != getRewardButton.get())
    justShowInstaButton->onClick.Subscribe(open);
  CheckShowButtons();
}

void UiInstagramButton::CheckShowButtons() {
  // One button for both jobs stays as it is.
  if (getRewardButton.get() == justShowInstaButton.get())
    return;
  const bool followed = Infrastructure::Profile::Instagram();
  if (getRewardButton)
    getRewardButton->gameObject().SetActive(!followed);
  if (justShowInstaButton)
    justShowInstaButton->gameObject().SetActive(followed);
}

void UiInstagramButton::OpenInstagramPage() {
  Platform::Application::OpenURL(Kel::Config::Socials().instagramUrlGlobal);
  if (!Infrastructure::Profile::Instagram()) {
    Infrastructure::Profile::SetInstagram(true);
    const RewardModel& reward = Kel::Config::Rewards().instagram;
    const int amount = Corvix::CommonEx::ToInt(reward.value, kDefaultReward);
    // The items fly from the reward button; without one, from this widget.
    Platform::Transform& from = getRewardButton ? getRewardButton->transform() : transform();
    if (reward.IsCoin()) {
      Infrastructure::Profile::EarnCoins(amount, kPlace, "");
      UiCoinsPresenter::Add(from, amount);
    } else if (reward.IsGem()) {
      Infrastructure::Profile::EarnGems(amount, kPlace, "");
      UiGemsPresenter::Add(from, amount);
    } else if (reward.IsKey()) {
      Infrastructure::Profile::EarnKeys(amount, kPlace, "");
      UiKeysPresenter::Add(from, amount);
    } else if (reward.IsScore()) {
      Infrastructure::Profile::SetScore(Infrastructure::Profile::Score() + amount);
      UiScoresPresenter::Add(from, amount);
    }
  }
  CheckShowButtons();
}
