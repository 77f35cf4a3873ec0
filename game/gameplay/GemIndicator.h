// The gem counter of the play screen: the profile's gems, polled ten times a second.
#pragma once

#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Text.h"

class GemIndicator : public Platform::Component {
 public:
  Platform::Ref<Platform::Text> gemAmount;
  KEL_FIELDS(gemAmount)

  static constexpr float kPeriod = 0.1f;

 protected:
  void Start() override;

 private:
  Platform::Task<> Poll();
  int shown_ = -1;
};
