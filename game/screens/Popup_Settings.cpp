/*
 * Wires the settings switches, language button and debug code field to the stored settings. Start
 * fills in the controls and subscribes their handlers, then reveals the popup. Changes apply as
 * they are made, with no confirm step, and closing the popup saves the profile.
 */
#include "game/screens/Popup_Settings.h"

#include <string>

#include "framework/audio/AudioManager.h"
#include "framework/core/Vibration.h"
#include "framework/localization/PersianTextUI.h"
#include "framework/screens/UiShowHide.h"
#include "game/config/Config.h"
#include "game/config/Languages.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/config/Config.h"
#include "services/profile/Profile.h"

namespace {

// Nothing typed here is ever logged: the field holds a password.
void CheckDebugCode(const std::string& typed) {
  // Runs on every edit, so the code takes effect as its last character is typed. Without the empty
  // check, clearing the field would match an unset code. A later mismatch does not switch debug
  // mode off.
  const std::string& code = Kel::Config::StaticData().debugCode;
  if (!code.empty() && typed == code)
    Infrastructure::Config::SetDebugMode(true);
}

}  // namespace

void Popup_Settings::Start() {
  // The switches show the stored settings first, so showing them writes nothing back.
  if (soundToggle) {
    // Any volume above zero shows as on, but the switch writes just 0 or 1: a stored 0.4 turned
    // off and on again comes back as 1.0.
    soundToggle->SetIsOnWithoutNotify(Corvix::AudioManager::SoundVolume() > 0.0f);
    soundToggle->onValueChanged.Subscribe(
        [](bool on) { Corvix::AudioManager::SetSoundVolume(on ? 1.0f : 0.0f); });
  }
  if (musicToggle) {
    musicToggle->SetIsOnWithoutNotify(Corvix::AudioManager::MusicVolume() > 0.0f);
    musicToggle->onValueChanged.Subscribe(
        [](bool on) { Corvix::AudioManager::SetMusicVolume(on ? 1.0f : 0.0f); });
  }
  if (vibraToggle) {
    vibraToggle->SetIsOnWithoutNotify(Corvix::Vibration::Enabled());
    vibraToggle->onValueChanged.Subscribe([](bool on) { Corvix::Vibration::SetEnabled(on); });
  }
  if (codeInput)
    codeInput->onValueChanged.Subscribe(CheckDebugCode);
  if (withdrawButton)
    withdrawButton->gameObject().SetActive(false);
  if (languageButton) {
    ShowLanguageChoice();
    const Platform::Ref<Popup_Settings> self(this);
    languageButton->onClick.Subscribe([self] {
      Kel::Languages::Choose(Kel::Languages::Next());
      if (self)
        self->ShowLanguageChoice();
    });
  }
  if (closeButton) {
    const Platform::Ref<Popup_Settings> self(this);
    closeButton->onClick.Subscribe([self] {
      if (self)
        self->Back();
    });
  }
  Corvix::UiShowHide::ShowAll(gameObject());
}

// Needs a non-null languageButton, which both callers ensure. It must run again after a choice,
// because the caption names the language the next press would pick.
void Popup_Settings::ShowLanguageChoice() {
  const Kel::Languages::Language& next =
      Kel::Languages::kAll[static_cast<size_t>(Kel::Languages::Next())];
  // Named in its own script whatever language is shown now.
  const std::string name =
      next.rtl ? Corvix::PersianTextUI::ShapeText(next.name, true) : std::string(next.name);
  if (auto* label = languageButton->gameObject().GetComponentInChildren<Platform::Text>())
    label->SetText(name);
}

float Popup_Settings::PreClose() {
  Infrastructure::Profile::Save();
  return GameState::PreClose();
}
