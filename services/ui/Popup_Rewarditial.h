// A popup announcing a rewarded advertisement: a title, a description, a countdown and a "no
// thanks" button, all set up in its template. It has no behaviour of its own yet.
#pragma once

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Infrastructure {

class Popup_Rewarditial : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Rewarditial)

 public:
  Platform::Ref<Platform::Text> title;
  Platform::Ref<Platform::Text> description;
  Platform::Ref<Platform::Text> countingLabel;
  Platform::Ref<Platform::Button> noThanksButton;
  KEL_FIELDS(title, description, countingLabel, noThanksButton)
};

}  // namespace Infrastructure
