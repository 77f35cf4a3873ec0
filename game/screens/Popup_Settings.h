// The settings popup: sound and vibration switches, and the field where a tester types the
// debug code.
#pragma once

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Toggle.h"

class Popup_Settings : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Settings)

 public:
  Platform::Ref<Platform::InputField> codeInput;
  Platform::Ref<Platform::Toggle> soundToggle;
  Platform::Ref<Platform::Toggle> vibraToggle;
  Platform::Ref<Platform::Button> withdrawButton;
  KEL_FIELDS(codeInput, soundToggle, vibraToggle, withdrawButton)

  /// Saves the player profile, then hides.
  float PreClose() override;

 protected:
  void Start() override;
};
