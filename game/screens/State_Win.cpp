/*
 * Runs the screen after a won level and credits its gems. Present fills the screen, wires the
 * buttons and reveals it after a delay; from there the player claims the multiplied reward through
 * an ad or takes the plain one. The plain win goes through PayWin on every path, including
 * closing, pausing and quitting, and its flag keeps it to one payment. Leave ends the visit and
 * hands control to the handler given to Setup.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "framework/core/ButtonEx.h"
#include "framework/core/CommonEx.h"
#include "framework/effects/UiParticleEmitter.h"
#include "framework/localization/LocalKit.h"
#include "framework/localization/LocalText.h"
#include "framework/screens/UiShowHide.h"
#include "game/ads/Ad.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/screens/LevelEndScreens.h"
#include "game/screens/MenuWidgets.h"
#include "game/ui/ResourcePresenters.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/profile/Profile.h"

namespace {

/// Gems the count-up adds per tick.
constexpr int64_t kCountStep = 9;
constexpr float kCountTick = 0.05f;
/// The level road waits for the screen to come in before lighting its marks.
constexpr float kRoadDelay = 2.8f;
constexpr float kShowDelay = 2.0f;
constexpr float kAdDelay = 2.0f;

void SetLabel(const Platform::Ref<Platform::Text>& label, const std::string& text) {
  if (label)
    label->SetText(text);
}

template <class T>
void SetShown(const Platform::Ref<T>& part, bool shown) {
  if (part)
    part->gameObject().SetActive(shown);
}

std::string EarnCategory() {
  return Kel::PlayInfo::level().IsChallenging() ? "challenge" : "level";
}

}  // namespace

// Call this before anything can pay: PayWin credits the stored amount once, so an amount set after
// that is not credited.
State_Win* State_Win::Setup(std::function<void()> onClose, int32_t winAmount) {
  winAmount_ = winAmount;
  SetLabel(winGemReward, std::to_string(winAmount));
  onCloseFun_ = std::move(onClose);
  return this;
}

void State_Win::Start() {
  StartCoroutine(Present());
}

// Chosen on first use and kept, so the multiplier on the button and the one paid out come from the
// same place. The place must outlive this screen, as its address is held.
const Infrastructure::Ad::Place& State_Win::AdPlace() {
  if (adPlace_ == nullptr) {
    adPlace_ = Kel::PlayInfo::level().IsChallenging() ? &Kel::Ad::Places::challengeWinClaim()
                                                      : &Kel::Ad::Places::campaignWinClaim();
  }
  return *adPlace_;
}

// Multiplies in 64 bits and clamps to the int32 range: 2,000,000,000 x 3 gives 2,147,483,647
// instead of overflowing.
int32_t State_Win::MultipliedAmount() {
  const int64_t product = int64_t{winAmount_} * AdPlace().reward;
  return static_cast<int32_t>(std::clamp<int64_t>(product, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

Platform::Task<> State_Win::Present() {
  Corvix::LocalText::Show(levelLabel.get(), "LEVEL {0}\nCOMPLETED",
                          {std::to_string(Kel::PlayInfo::level().number)});
  const Infrastructure::Ad::Place& place = AdPlace();
  SetShown(adButton, true);
  SetShown(noButton, true);
  SetShown(nextButton, false);
  // The handlers test this reference first, so a press or an ad answer that arrives after the
  // screen is gone does nothing.
  const Platform::Ref<State_Win> self(this);
  if (nextButton) {
    nextButton->onClick.Subscribe([self] {
      if (self)
        self->OnAdNextClick();
    });
  }
  if (noButton) {
    noButton->onClick.Subscribe([self] {
      if (self)
        self->OnLoseItClick();
    });
  }
  if (campaignLevelRoad)
    campaignLevelRoad->Setup(false, kRoadDelay);
  if (adButton) {
    adButton->Setup(Corvix::CommonEx::Format(Corvix::LocalKit::Get("Claim x{0}"),
                                             {std::to_string(place.reward)}),
                    place, [self] {
                      if (self)
                        self->Multiply();
                    });
  }

  co_await Platform::WaitForSeconds(kShowDelay);
  Kel::GameSounds::Play(Kel::Factory::Sounds().win);
  Corvix::UiShowHide::ShowAll(gameObject());
  // Until this point Back is ignored.
  shown_ = true;

  co_await Platform::WaitForSeconds(kAdDelay);
  Kel::Ad::ShowLevelEnd();
}

void State_Win::Multiply() {
  // The plain reward taken meanwhile, or a second answer: the level pays once.
  if (alreadyGotReward_ || multiplied_)
    return;
  // Set before any payment. alreadyGotReward_ stays false here, so that the first press on the
  // next button can still fly the gems.
  multiplied_ = true;
  const Infrastructure::Ad::Place& place = AdPlace();
  const int32_t multiplied = MultipliedAmount();
  StartCoroutine(MultiplyRewardAnimation(winAmount_, multiplied));

  SetShown(adButton, false);
  SetShown(noButton, false);
  if (particles)
    particles->Stop(false);
  SetShown(nextButton, true);

  // Pays just the part above the plain win. With a win of 20 and x5, this adds 80 and PayWin adds
  // 20, making 100. If PayWin ran earlier, it adds nothing now and the total is still 100.
  Infrastructure::Profile::EarnGems(multiplied - winAmount_, EarnCategory(), place.name);
  PayWin();

  if (nextButton)
    Corvix::UiShowHide::ShowAll(nextButton->gameObject());
}

// Changes the label alone, not the profile. From 20 to 45 it shows 29, 38 and then 45, the last
// step of 47 being capped. If the target is not above the start, the loop is skipped and the label
// stays.
Platform::Task<> State_Win::MultiplyRewardAnimation(int32_t winReward, int32_t multipliedReward) {
  // Wide enough that the last step cannot overflow near the int32 limit.
  int64_t counter = winReward;
  while (counter < multipliedReward) {
    if (Platform::Random::Range(1, 100) < 50)
      Kel::GameSounds::Play(Kel::Factory::Sounds().multiplyReward);
    counter += kCountStep;
    SetLabel(winGemReward, std::to_string(std::min<int64_t>(counter, multipliedReward)));
    co_await Platform::WaitForSeconds(kCountTick);
  }
}

// The first press flies the gems and leaves after a delay; a second press during that delay leaves
// at once.
void State_Win::OnAdNextClick() {
  if (alreadyGotReward_) {
    Leave();
    return;
  }
  alreadyGotReward_ = true;
  // Display only: Multiply credited the gems already.
  if (gemRewardImage)
    UiGemsPresenter::Add(gemRewardImage->transform(), MultipliedAmount());
  DelayCall(kCloseDelay, [this] { Leave(); });
}

// Takes the plain reward. Setting alreadyGotReward_ makes Multiply refuse a later ad answer, and
// the next button then serves to skip the closing delay.
void State_Win::OnLoseItClick() {
  if (alreadyGotReward_) {
    Leave();
    return;
  }
  alreadyGotReward_ = true;
  Corvix::ButtonEx::SetInteractable(noButton.get(), false);
  SetShown(adButton, false);
  SetShown(nextButton, true);
  if (nextButton)
    Corvix::UiShowHide::ShowAll(nextButton->gameObject());
  PayWin();
  if (gemRewardImage)
    UiGemsPresenter::Add(gemRewardImage->transform(), winAmount_);
  DelayCall(kCloseDelay, [this] { Leave(); });
}

// Returns true just for the call that credits the win, which lets PayWinAndSave skip saving when
// nothing was added.
bool State_Win::PayWin() {
  if (winPaid_)
    return false;
  winPaid_ = true;
  Infrastructure::Profile::EarnGems(winAmount_, EarnCategory(), "win");
  return true;
}

void State_Win::PayWinAndSave() {
  if (PayWin())
    Infrastructure::Profile::Save();
}

// Covers a close that did not go through Leave: later claims are blocked and the win is still
// paid.
float State_Win::PreClose() {
  alreadyGotReward_ = true;
  PayWin();
  return GameState::PreClose();
}

void State_Win::OnApplicationPause(bool paused) {
  // A rewarded ad pauses the app on a phone: its payout later adds only the multiplier's part.
  if (paused)
    PayWinAndSave();
}

void State_Win::OnApplicationQuit() {
  PayWinAndSave();
}

void State_Win::Back() {
  // A won level always gets its screen: a back key during the finish flight is not a way out.
  if (shown_)
    Leave();
}

void State_Win::Leave() {
  // No claim may pay once the player has left.
  alreadyGotReward_ = true;
  PayWin();
  SetShown(adButton, false);
  SetShown(noButton, false);
  SetShown(nextButton, false);
  // A button press and the delayed call can both get here. The first takes the handler, so a later
  // one stops at this check.
  if (!onCloseFun_)
    return;
  // The handler may destroy this screen; call a moved-out copy.
  std::function<void()> onClose = std::move(onCloseFun_);
  onCloseFun_ = nullptr;
  onClose();
}
