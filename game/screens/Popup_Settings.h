// The settings popup: sound, music and vibration switches (each on its own), the language, the
// field where a tester types the debug code, and the close button (a phone may have no back key).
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
  Platform::Ref<Platform::Toggle> musicToggle;
  Platform::Ref<Platform::Toggle> vibraToggle;
  Platform::Ref<Platform::Button> withdrawButton;
  /// Switches to the next language; its caption names that language in its own script.
  Platform::Ref<Platform::Button> languageButton;
  Platform::Ref<Platform::Button> closeButton;
  KEL_FIELDS(codeInput, soundToggle, musicToggle, vibraToggle, withdrawButton, languageButton,
             closeButton)

  /// Saves the player profile, then hides.
  float PreClose() override;

 protected:
  void Start() override;

 private:
  void ShowLanguageChoice();
};
