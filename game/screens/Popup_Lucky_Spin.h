// The lucky wheel. Both rewards are picked when it opens (the free spin's and the one a rewarded
// ad unlocks), so the wheel only acts out the outcome: a fast turn, then an eased approach that
// stops on the field of the reward's kind, ticking every so many degrees. A won reward goes to
// the reward popup; a blank field gives nothing. Two spins at most per opening.
#pragma once

#include <functional>

#include "framework/effects/UiParticleEmitter.h"
#include "framework/screens/GameState.h"
#include "game/ads/Ad.h"
#include "game/config/CustomRewardModel.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"

class Popup_Lucky_Spin : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Lucky_Spin)

 public:
  Platform::Ref<Platform::Button> spinButton;
  Platform::Ref<AdButton> adButton;
  Platform::Ref<Platform::Button> loseButton;
  Platform::Ref<Corvix::UiParticleEmitter> adButtonParticle;
  Platform::Ref<Platform::GameObject> luckySpinParticles;
  /// The wheel, turned about its z axis.
  Platform::Ref<Platform::Transform> luckySpinner;
  /// Degrees per second of the fast phase.
  float spinSpeed = 0.0f;
  float spinFastDuration = 0.0f;
  /// Per second: how quickly the approach closes on the stop.
  float dampingFactor = 0.4f;
  /// Degrees per second the approach never goes below.
  float minSpeed = 15.0f;
  /// Degrees of turn between two ticks.
  float playSoundOverAngle = 60.0f;
  KEL_FIELDS(spinButton, adButton, loseButton, adButtonParticle, luckySpinParticles, luckySpinner,
             spinSpeed, spinFastDuration, dampingFactor, minSpeed, playSoundOverAngle)

  /// Six fields of this many degrees; field x is under the pointer at 60·x + 30.
  static constexpr float kFieldDegrees = 60.0f;

  /// Picks both rewards and shows the spin button.
  Popup_Lucky_Spin* Setup();
  /// After a spin: the ad that unlocks the second one, or no thanks.
  void ShowAdButton();
  /// Turns the wheel, stops at `destinationAngel` (degrees) and calls `callBack`.
  Platform::Task<> Spin(float destinationAngel, std::function<void()> callBack);

  /// The field a reward stops on, with `luckyAgainReward` the lucky-again ad place's reward:
  /// that many gems → 0, twice as many → 2, more → 4, other gems → 0, an item → 1, a blank → 5.
  static int StopField(const CustomRewardModel& reward, int luckyAgainReward);
  static float StopAngle(int field) { return kFieldDegrees * static_cast<float>(field) + 30.0f; }
  /// The approach's end: `destination` in the last full turn the wheel reaches from `angle`
  /// while slowing down from `speed` at `damping`.
  static float PlannedStop(float angle, float speed, float damping, float destination);
  /// One frame of the approach from `current` toward `target` over `dt` seconds.
  static float ApproachStep(float current, float target, float damping, float minSpeed, float dt);

  const CustomRewardModel& reward() const { return reward_; }
  float wheelAngle() const { return WheelAngle(); }
  const CustomRewardModel& rewardAd() const { return rewardAd_; }
  bool isSecondChance() const { return isSecondChance_; }
  bool spinning() const { return spinning_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  void OnSpin();
  void OnSpinFinished();
  void OnSecondChance();
  /// The wheel's angle, 0 to 360.
  float WheelAngle() const;
  void TurnTo(float degrees);

  bool isSecondChance_ = false;
  bool spinning_ = false;
  float lastPlayedSoundAngle_ = 0.0f;
  float lastLuckyRotationAngle_ = 0.0f;
  float wheelAngle_ = 0.0f;
  CustomRewardModel reward_;
  CustomRewardModel rewardAd_;
};
