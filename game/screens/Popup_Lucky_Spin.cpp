/*
 * Turns the wheel to an outcome that is already decided and then passes the reward on. OnSpin
 * translates reward_ into a stop angle and starts the Spin coroutine, which moves the wheel
 * through TurnTo, while Update watches the same angle on its own and plays the ticks.
 * OnSpinFinished opens the reward popup, or skips it for a blank, and leads to the ad offer after
 * the first spin and to closing after the second. The angle in wheelAngle_ is shared by the motion
 * and the ticks, and isSecondChance_ tells the two spins apart.
 */
#include "game/screens/Popup_Lucky_Spin.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "framework/core/ButtonEx.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/rewards/Rewards.h"
#include "game/screens/Popup_Reward.h"
#include "platform/log/Log.h"
#include "platform/time/Time.h"

namespace {

using Type = CustomRewardModel::RewardType;

// fmod keeps the sign of its input, so a negative angle needs the extra turn: -30 becomes 330,
// while 870 becomes 150.
float Wrap360(float degrees) {
  const float wrapped = std::fmod(degrees, 360.0f);
  return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

template <class T>
void SetShown(const Platform::Ref<T>& part, bool shown) {
  if (part)
    part->gameObject().SetActive(shown);
}

}  // namespace

// With a lucky-again reward of 50, 100 gems stop on field 2, 120 on field 4, and both 50 and 75 on
// field 0.
int Popup_Lucky_Spin::StopField(const CustomRewardModel& reward, int luckyAgainReward) {
  switch (reward.rewardType) {
    case Type::Gem:
      if (reward.value == 2 * luckyAgainReward)
        return 2;
      if (reward.value > 2 * luckyAgainReward)
        return 4;
      return 0;
    case Type::Character:
    case Type::Ball:
    case Type::Trampoline:
      return 1;
    case Type::Empty:
      return 5;
  }
  Platform::Log::Error("Reward Type is not handled");
  return 5;
}

// An approach whose speed is damping times the remaining distance starts at `speed` when it has
// speed / damping degrees to go; b is that natural end. Its full turns are kept and the rest is
// replaced by the destination. From angle 100 at speed 360 and damping 0.4, b is 100 + 900 = 1000,
// which holds 720 degrees of full turns, so destination 150 gives 870. Zero damping adds no
// distance instead of dividing by zero.
float Popup_Lucky_Spin::PlannedStop(float angle, float speed, float damping, float destination) {
  const float b = angle + (damping > 0.0f ? speed / damping : 0.0f);
  return destination + (b - std::fmod(b, 360.0f));
}

// Covers the share damping * dt of the remaining distance, capped at all of it so a long frame
// cannot jump far past the target. Shrinking steps alone would hardly arrive, so minSpeed sets a
// floor. From 100 toward 870 with damping 0.4 and dt 0.1 the step is 4% of 770, or 30.8; with 10
// degrees left it would be 0.4, and a minSpeed of 15 raises it to 1.5. A raised last step may pass
// the target by less than minSpeed * dt.
float Popup_Lucky_Spin::ApproachStep(float current, float target, float damping, float minSpeed,
                                     float dt) {
  float next = current + (target - current) * std::min(1.0f, damping * dt);
  if (next - current < minSpeed * dt)
    next = current + minSpeed * dt;
  return next;
}

float Popup_Lucky_Spin::WheelAngle() const {
  return Wrap360(wheelAngle_);
}

// The raw value is kept, and it can pass 360 during the approach; WheelAngle and the rotation wrap
// it when they use it.
void Popup_Lucky_Spin::TurnTo(float degrees) {
  wheelAngle_ = degrees;
  if (luckySpinner) {
    luckySpinner->localRotation =
        glm::angleAxis(glm::radians(Wrap360(degrees)), glm::vec3(0.0f, 0.0f, 1.0f));
  }
}

Popup_Lucky_Spin* Popup_Lucky_Spin::Setup() {
  if (luckySpinParticles)
    luckySpinParticles->SetActive(false);
  SetShown(loseButton, false);
  SetShown(adButton, false);
  SetShown(spinButton, true);
  const Platform::Ref<Popup_Lucky_Spin> self(this);
  if (adButton) {
    adButton->Setup("SPIN\nAGAIN", Kel::Ad::Places::luckyAgain(), [self] {
      if (self)
        self->OnSecondChance();
    });
  }
  if (loseButton) {
    loseButton->onClick.Subscribe([self] {
      if (self)
        self->Back();
    });
  }
  reward_ = Rewards::GetLuckySpinReward();
  rewardAd_ = Rewards::GetLuckySpinReward();
  if (spinButton) {
    spinButton->onClick.Subscribe([self] {
      if (self)
        self->OnSpin();
    });
  }
  Corvix::UiShowHide::ShowAll(gameObject());
  return this;
}

void Popup_Lucky_Spin::Start() {
  // The wheel's own angle is kept here: read back from a rotation it could come in another form.
  if (luckySpinner)
    wheelAngle_ = Wrap360(luckySpinner->localEulerAngles().z);
  // Otherwise the first Update would count the wheel's resting angle as a turn.
  lastLuckyRotationAngle_ = WheelAngle();
}

void Popup_Lucky_Spin::OnSpin() {
  // One spin at a time: a second press while turning would start a second routine.
  if (spinning_)
    return;
  spinning_ = true;
  Corvix::ButtonEx::SetInteractable(spinButton.get(), false);
  if (luckySpinParticles)
    luckySpinParticles->SetActive(true);
  // OnSpinFinished set the flag after the first spin. Copying the ad's reward over reward_ lets
  // the stop angle, the log and the reward popup read one field for both spins.
  if (isSecondChance_)
    reward_ = rewardAd_;
  const float destination = StopAngle(StopField(reward_, Kel::Ad::Places::luckyAgain().reward));
  const Platform::Ref<Popup_Lucky_Spin> self(this);
  StartCoroutine(Spin(destination, [self] {
    if (self)
      self->OnSpinFinished();
  }));
}

Platform::Task<> Popup_Lucky_Spin::Spin(float destinationAngel, std::function<void()> callBack) {
  // With no wheel to turn, the callback still has to run, or spinning_ would stay set and the
  // reward would not be handed over.
  if (!luckySpinner) {
    if (callBack)
      callBack();
    co_return;
  }
  for (float t = 0.0f; t < spinFastDuration;) {
    const float dt = Platform::Time::deltaTime();
    t += dt;
    TurnTo(WheelAngle() + spinSpeed * dt);
    co_await Platform::NextFrame();
  }
  const float start = WheelAngle();
  const float target = PlannedStop(start, spinSpeed, dampingFactor, destinationAngel);
  float current = start;
  while (current < target) {
    current = ApproachStep(current, target, dampingFactor, minSpeed, Platform::Time::deltaTime());
    TurnTo(current);
    co_await Platform::NextFrame();
  }
  if (callBack)
    callBack();
}

void Popup_Lucky_Spin::Update() {
  const float z = WheelAngle();
  float d = z - lastLuckyRotationAngle_;
  // The wheel only turns forward, so a negative difference means it passed 360: from 350 to 10
  // gives -340, corrected to 20.
  if (d < 0.0f)
    d += 360.0f;
  lastPlayedSoundAngle_ += d;
  lastLuckyRotationAngle_ = z;
  if (lastPlayedSoundAngle_ > playSoundOverAngle) {
    // The surplus is dropped, not carried over: at 25 degrees a frame and a limit of 60, the tick
    // comes at 75 and counting restarts from 0.
    lastPlayedSoundAngle_ = 0.0f;
    Kel::GameSounds::Play(Kel::Factory::Sounds().luckySpin);
  }
}

void Popup_Lucky_Spin::OnSpinFinished() {
  spinning_ = false;
  if (luckySpinParticles)
    luckySpinParticles->SetActive(false);
  // Read before the flag is raised, so this spin still knows whether it was the first.
  const bool second = isSecondChance_;
  isSecondChance_ = true;
  Platform::Log::Info("[Lucky] the wheel stopped on " +
                      CustomRewardModel::TypeName(reward_.rewardType) + " " +
                      std::to_string(reward_.value));
  const Platform::Ref<Popup_Lucky_Spin> self(this);
  if (reward_.rewardType == Type::Empty) {
    Kel::GameSounds::Play(Kel::Factory::Sounds().emptyReward);
    if (second)
      Back();
    else
      ShowAdButton();
    return;
  }
  Popup_Reward* popup = Corvix::GameManager::OpenPopup<Popup_Reward>();
  if (popup == nullptr) {
    // Without the reward popup nothing could hand the reward over: the wheel goes on.
    if (second)
      Back();
    else
      ShowAdButton();
    return;
  }
  // The reward popup runs this callback from its PreClose, so the wheel moves on however that
  // popup is closed.
  popup->SetLuckyReward(reward_, [self, second] {
    if (!self)
      return;
    if (second)
      self->Back();
    else
      self->ShowAdButton();
  });
}

void Popup_Lucky_Spin::ShowAdButton() {
  SetShown(spinButton, false);
  if (adButtonParticle)
    adButtonParticle->Play();
  SetShown(adButton, true);
  SetShown(loseButton, true);
  if (adButton)
    Corvix::UiShowHide::ShowAll(adButton->gameObject());
  if (loseButton)
    Corvix::UiShowHide::ShowAll(loseButton->gameObject());
}

// The ad only brings the spin button back; the player still has to press it. It must be enabled
// again because OnSpin disabled it.
void Popup_Lucky_Spin::OnSecondChance() {
  SetShown(spinButton, true);
  if (adButtonParticle)
    adButtonParticle->Stop(false);
  SetShown(adButton, false);
  SetShown(loseButton, false);
  Corvix::ButtonEx::SetInteractable(spinButton.get(), true);
}
