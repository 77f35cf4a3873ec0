/*
 * Defines the named advertising places and picks among them by the mode of the running level.
 * RunningMode reads the mode from PlayInfo on each call, the selectors turn it into a place or
 * null, and the rewarded helpers pass that place on through ShowAt. ShowLevelEnd stands apart: it
 * shows an interstitial directly and reports no result. AdButton ignores the mode and uses the
 * place its caller gives.
 */
#include "game/ads/Ad.h"
#include "framework/localization/LocalText.h"
#include "game/config/PlayInfo.h"

namespace Kel {

namespace {

using Type = Infrastructure::Ad::Type;
using Place = Infrastructure::Ad::Place;
using Mode = Info::Level::Mode;

Mode RunningMode() {
  return PlayInfo::level().mode;
}

}  // namespace

// Each use defines an accessor around a function-local static, so the Place is built on the first
// call and the same object is returned afterwards. That is why the selectors below can return its
// address.
#define KEL_AD_PLACE(field, type, name)         \
  const Place& Ad::Places::field() {            \
    static const Place place(Type::type, name); \
    return place;                               \
  }

KEL_AD_PLACE(campaignStart, Interstitial, "campaign_start")
KEL_AD_PLACE(campaignEnd, Interstitial, "campaign_end")
KEL_AD_PLACE(campaignSkip, Rewarded, "campaign_skip")
KEL_AD_PLACE(campaignLosing, Rewarded, "campaign_losing")
KEL_AD_PLACE(campaignWinClaim, Rewarded, "campaign_win_claim")
KEL_AD_PLACE(campaignLoseClaim, Rewarded, "campaign_lose_claim")
KEL_AD_PLACE(challengeStart, Rewarded, "challenge_start")
KEL_AD_PLACE(challengeEnd, Interstitial, "challenge_end")
KEL_AD_PLACE(challengeLosing, Rewarded, "challenge_losing")
KEL_AD_PLACE(challengeSkip, Rewarded, "challenge_skip")
KEL_AD_PLACE(challengeWinClaim, Rewarded, "challenge_win_claim")
KEL_AD_PLACE(challengeLoseClaim, Rewarded, "challenge_lose_claim")
KEL_AD_PLACE(bonusStart, Rewarded, "bonus_start")
KEL_AD_PLACE(bonusEnd, Interstitial, "bonus_end")
KEL_AD_PLACE(bonusLosing, Rewarded, "bonus_losing")
KEL_AD_PLACE(bonusWinClaim, Rewarded, "bonus_win_claim")
KEL_AD_PLACE(bonusLoseClaim, Rewarded, "bonus_lose_claim")
KEL_AD_PLACE(rewardClaim, Rewarded, "reward_claim")
KEL_AD_PLACE(rewardResource, Rewarded, "reward_resource")
KEL_AD_PLACE(rewardLoseIt, Interstitial, "reward_loseit")
KEL_AD_PLACE(chestResource, Rewarded, "chest_resource")
KEL_AD_PLACE(chestLoseIt, Interstitial, "chest_loseit")
KEL_AD_PLACE(luckyAgain, Rewarded, "lucky_again")
KEL_AD_PLACE(luckyLoseIt, Interstitial, "lucky_LoseIt")
KEL_AD_PLACE(shopItem, Rewarded, "shop_item")
KEL_AD_PLACE(shopResource, Rewarded, "shop_resource")

#undef KEL_AD_PLACE

const Place* Ad::Places::LevelWinClaim() {
  switch (RunningMode()) {
    case Mode::Campaign:
      return &campaignWinClaim();
    case Mode::Bonus:
      return &bonusWinClaim();
    case Mode::Challenging:
      return &challengeWinClaim();
  }
  // The switch has no default, which lets compilers warn when a new mode lacks a case. A value
  // outside the listed ones ends up here.
  return nullptr;
}

const Place* Ad::Places::LevelLoseClaim() {
  switch (RunningMode()) {
    case Mode::Campaign:
      return &campaignLoseClaim();
    case Mode::Bonus:
      return &bonusLoseClaim();
    case Mode::Challenging:
      return &challengeLoseClaim();
  }
  return nullptr;
}

const Place* Ad::Places::LevelLosing() {
  switch (RunningMode()) {
    case Mode::Campaign:
      return &campaignLosing();
    case Mode::Bonus:
      return &bonusLosing();
    case Mode::Challenging:
      return &challengeLosing();
  }
  return nullptr;
}

const Place* Ad::Places::LevelSkip() {
  switch (RunningMode()) {
    case Mode::Campaign:
      return &campaignSkip();
    case Mode::Challenging:
      return &challengeSkip();
    // Bonus levels have no skip place, so they get null here and ShowLevelSkip shows nothing for
    // them.
    default:
      return nullptr;
  }
}

void Ad::ShowLevelEnd() {
  switch (RunningMode()) {
    case Mode::Campaign:
      ShowInterstitial(Places::campaignEnd(), nullptr);
      break;
    case Mode::Bonus:
      ShowInterstitial(Places::bonusEnd(), nullptr);
      break;
    case Mode::Challenging:
      ShowInterstitial(Places::challengeEnd(), nullptr);
      break;
  }
}

namespace {

// With a null place the callback is dropped without being called, so callers must not count on an
// answer in a mode that has no place.
void ShowAt(const Place* place, std::function<void(bool)> callback) {
  if (place != nullptr)
    Infrastructure::Ad::ShowRewarded(*place, std::move(callback));
}

}  // namespace

void Ad::ShowLevelLosing(std::function<void(bool)> callback) {
  ShowAt(Places::LevelLosing(), std::move(callback));
}
void Ad::ShowLevelSkip(std::function<void(bool)> callback) {
  ShowAt(Places::LevelSkip(), std::move(callback));
}
void Ad::ShowWinClaim(std::function<void(bool)> callback) {
  ShowAt(Places::LevelWinClaim(), std::move(callback));
}
void Ad::ShowLoseClaim(std::function<void(bool)> callback) {
  ShowAt(Places::LevelLoseClaim(), std::move(callback));
}

}  // namespace Kel

void AdButton::Setup(const std::string& label, const Infrastructure::Ad::Place& adPlace,
                     std::function<void()> onSuccess, std::function<void()>) {
  Corvix::LocalText::Show(watchAdLabel.get(), label);
  if (!watchAdButton)
    return;
  // The handlers hold this copy of the reference instead of this, so they do not reach into the
  // AdButton, and they test it again before each use.
  Platform::Ref<Platform::Button> button = watchAdButton;
  // The place is captured by value because the handler outlives this call, and with it possibly
  // the caller's argument.
  watchAdButton->onClick.Subscribe([button, place = adPlace, onSuccess] {
    // Disabled while the advertisement runs, so a second click cannot start another. The result
    // callback enables it again whether or not it paid, but runs the action only if it did.
    if (button)
      button->setInteractable(false);
    Infrastructure::Ad::ShowRewarded(place, [button, onSuccess](bool paid) {
      if (button)
        button->setInteractable(true);
      if (paid && onSuccess)
        onSuccess();
    });
  });
}
