// The main menu's widgets: the campaign road of three levels (also on the win screen), the
// lucky-spin lock's label and the Instagram reward button.
#pragma once

#include <vector>

#include "framework/core/Base.h"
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
