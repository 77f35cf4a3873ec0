// The main menu's widgets: the campaign road of three levels (also on the win screen), the
// lucky-spin lock's label, the daily reward and the Instagram reward button.
#pragma once

#include <string>
#include <vector>

#include "framework/core/Base.h"
#include "framework/widgets/SimpleAnimation.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

/// Lights one mark per level done in the current block of three; a finished block whose reward
/// still waits lights all three.
class UiCampaignLevelRoad : public Corvix::Base {
 public:
  std::vector<Platform::Ref<Platform::GameObject>> doneImages;
  KEL_FIELDS(doneImages)

  /// The marks light one after another, 0.4 s apart, after `waitForUiShow` seconds; with
  /// `openRewardPopUp` a waiting block reward opens its popup.
  void Setup(bool openRewardPopUp, float waitForUiShow);

 private:
  std::vector<Platform::RoutineHandle> pendingMarks_;
};

/// "LEVEL " + the level of the next lucky spin, whenever shown; in `label`, else in the Text on
/// its own object.
class UiLuckySpinLock : public Platform::Component {
 public:
  Platform::Ref<Platform::Text> label;
  KEL_FIELDS(label)

 protected:
  void OnEnable() override;
};

/// The main menu's daily reward: counts down to the next one, then reads "DAILY REWARD"; a
/// press then restarts the countdown and opens the reward popup with the next daily reward.
class UiDailyReward : public Corvix::Base {
 public:
  Platform::Ref<Platform::Button> button;
  Platform::Ref<Platform::Text> label;
  /// Optional: plays while the reward is ready.
  Platform::Ref<Corvix::SimpleAnimation> animator;
  KEL_FIELDS(button, label, animator)

  static constexpr const char* kReady = "DAILY REWARD";
  static constexpr const char* kNotReady = "not ready yet!";
  /// A new player's first reward comes this many seconds after loading.
  static constexpr float kFirstReward = 10.0f;

  /// The start-up step once loading completed: remote settings, the new player's first timer.
  static void OnLoadCompleted();
  /// Schedules the reminder for the moment the next reward is ready.
  static void ScheduleNotification();
  /// A reward that is already ready is announced this many seconds from now.
  static constexpr int kSoonDelay = 300;
  /// The label for `remain` seconds to go: the ready caption at 0 or less, else mm:ss or
  /// hh:mm:ss.
  static std::string Caption(int remain);
  void OnClick();
  /// The reward can be taken now.
  bool Ready() const;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  Platform::Task<> CountDownRoutine();
  Platform::RoutineHandle countdown_;
};

/// A visit to the game's Instagram page, paid once per profile with the configured reward.
class UiInstagramButton : public Platform::Component {
 public:
  Platform::Ref<Platform::Text> rewardLabel;
  Platform::Ref<Platform::Button> getRewardButton;
  Platform::Ref<Platform::Button> justShowInstaButton;
  KEL_FIELDS(rewardLabel, getRewardButton, justShowInstaButton)

  void OpenInstagramPage();
  void CheckShowButtons();

 protected:
  void Start() override;
};
