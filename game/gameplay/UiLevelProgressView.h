// The level-progress bar with the current and next level numbers: the human racer's way along
// the track, polled ten times a second.
#pragma once

#include "framework/widgets/UIProgressBar.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Text.h"

class UiLevelProgressView : public Platform::Component {
 public:
  Platform::Ref<Platform::Text> currLevelText;
  Platform::Ref<Platform::Text> nextLevelText;
  Platform::Ref<Corvix::UIProgressBar> levelBar;
  KEL_FIELDS(currLevelText, nextLevelText, levelBar)

  static constexpr float kPeriod = 0.1f;

 protected:
  void Start() override;

 private:
  Platform::Task<> Poll();
};
