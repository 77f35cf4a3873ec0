// The challenge counters: balls left and segments passed, polled ten times a second and
// rewritten only when they change.
#pragma once

#include <string>

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Text.h"

class UiScoreView : public Platform::Component {
 public:
  /// With {0} for the balls left.
  std::string currScoreFormat = "{0}";
  Platform::Ref<Platform::Text> currScoreLabel;
  /// With {0} for the segments passed and {1} for the segments of the level.
  std::string bestScoreFormat = "{0}/{1}";
  Platform::Ref<Platform::Text> bestScoreLabel;
  KEL_FIELDS(currScoreFormat, currScoreLabel, bestScoreFormat, bestScoreLabel)

  static constexpr float kPeriod = 0.1f;

 protected:
  void Start() override;

 private:
  Platform::Task<> Poll();
};
