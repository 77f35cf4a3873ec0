// The screens after a level: the win screen (the level's gem reward, multiplied for a rewarded
// advertisement or taken plain; every way out pays it once) and the lose screen (how far the
// player got, skip the level for an advertisement or try again). The mode that opens them
// decides where the game goes next.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/effects/UiParticleEmitter.h"
#include "framework/screens/GameState.h"
#include "framework/widgets/UIProgressBar.h"
#include "game/ads/Ad.h"
#include "game/screens/MenuWidgets.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "services/ads/Ad.h"

class State_Win : public Corvix::GameState {
  CORVIX_SCREEN(State_Win)

 public:
  Platform::Ref<Platform::Text> levelLabel;
  Platform::Ref<Platform::Image> gemRewardImage;
  Platform::Ref<AdButton> adButton;
  Platform::Ref<Platform::Button> noButton;
  Platform::Ref<Platform::Button> nextButton;
  Platform::Ref<Corvix::UiParticleEmitter> particles;
  Platform::Ref<Platform::Text> winGemReward;
  Platform::Ref<UiCampaignLevelRoad> campaignLevelRoad;
  KEL_FIELDS(levelLabel, gemRewardImage, adButton, noButton, nextButton, particles, winGemReward,
             campaignLevelRoad)

  /// Flying gems close the screen this long after they start.
  static constexpr float kCloseDelay = 2.5f;

  State_Win* Setup(std::function<void()> onClose, int32_t winAmount);
  void OnAdNextClick();
  void OnLoseItClick();
  /// The back key: Leave, once the screen has come up (before that the racer still flies).
  void Back() override;
  /// Closes through the mode's handler, once. The plain reward is paid when no choice paid yet.
  void Leave();
  /// Pays the plain reward when nothing paid yet: the screen manager closed the screen.
  float PreClose() override;
  /// Counts `winGemReward` up from `winReward` to exactly `multipliedReward`.
  Platform::Task<> MultiplyRewardAnimation(int32_t winReward, int32_t multipliedReward);

  int32_t winAmount() const { return winAmount_; }
  bool alreadyGotReward() const { return alreadyGotReward_; }

 protected:
  void Start() override;
  /// Leaving the game here pays the plain reward, saved at once: the process may not return.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Platform::Task<> Present();
  void Multiply();
  /// The level's own reward, once whichever way the player leaves; true when it paid now.
  bool PayWin();
  void PayWinAndSave();
  /// The mode's claim place, chosen on first use.
  const Infrastructure::Ad::Place& AdPlace();
  /// winAmount × the place's multiplier, kept within int32.
  int32_t MultipliedAmount();

  std::function<void()> onCloseFun_;
  bool alreadyGotReward_ = false;
  // An ad answer arriving late must not pay a second time.
  bool multiplied_ = false;
  bool winPaid_ = false;
  // Off while the racer still flies to the podium: the back key then waits for the screen.
  bool shown_ = false;
  const Infrastructure::Ad::Place* adPlace_ = nullptr;
  int32_t winAmount_ = 0;
};

class State_Lose : public Corvix::GameState {
  CORVIX_SCREEN(State_Lose)

 public:
  Platform::Ref<Platform::Text> levelLabel;
  Platform::Ref<Platform::Text> progressLabel;
  Platform::Ref<Corvix::UIProgressBar> progressBar;
  Platform::Ref<Platform::Button> tryAgainButton;
  Platform::Ref<AdButton> adButton;
  KEL_FIELDS(levelLabel, progressLabel, progressBar, tryAgainButton, adButton)

  /// `onClose` is told whether the level was skipped.
  State_Lose* Setup(std::function<void(bool)> onClose);
  /// Acts as the try-again button.
  void Back() override;

  /// The whole percentage of `length` that `passed` covers, 0..100, halves to the even one;
  /// 0 for a length of 0 or less.
  static int ProgressPercent(float passed, float length);

 protected:
  void Start() override;

 private:
  Platform::Task<> Present();
  void TryAgain();
  /// Tells the mode once; later presses do nothing.
  void Close(bool isSkip);

  std::function<void(bool)> onClose_;
  bool closed_ = false;
  bool wired_ = false;
};
