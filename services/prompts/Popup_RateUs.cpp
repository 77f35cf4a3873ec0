/*
 * Runs the star popup: a tap on a star goes through SetRate() into the stored rating, and
 * RefreshStars() redraws from that stored value. Back() and Send() share closed_, so the popup
 * closes and reports once, whichever comes first.
 */
#include <algorithm>
#include <string>

#include "framework/core/ButtonEx.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "services/analytics/Analytics.h"
#include "services/prompts/RateUs.h"
#include "services/sharing/Utils.h"

void Popup_RateUs::Start() {
  // Clears the rating left by an earlier prompt, so the popup opens with no star lit.
  RateUs::SetCurrentRate(0);
  RefreshStars();
  const Platform::Ref<Popup_RateUs> self(this);
  for (size_t i = 0; i < starButtons.size(); ++i) {
    if (!starButtons[i])
      continue;
    const int value = static_cast<int>(i) + 1;
    starButtons[i]->onClick.Subscribe([self, value] {
      if (self)
        self->SetRate(value);
    });
  }
  if (closeButton) {
    closeButton->onClick.Subscribe([self] {
      if (self)
        self->Back();
    });
  }
  if (sendButton) {
    // Hidden until SetRate() runs, so nothing can be sent before a star is chosen.
    sendButton->gameObject().SetActive(false);
    sendButton->onClick.Subscribe([self] {
      if (self)
        self->Send();
    });
  }
  Corvix::UiShowHide::ShowAll(gameObject());
}

void Popup_RateUs::SetRate(int value) {
  // The cap is the number of stars, not of buttons: with five stars, a value of 7 is stored as 5.
  RateUs::SetCurrentRate(std::clamp(value, 0, static_cast<int>(stars.size())));
  if (sendButton && !sendButton->gameObject().activeSelf()) {
    sendButton->gameObject().SetActive(true);
    Corvix::UiShowHide::ShowAll(sendButton->gameObject());
  }
  Corvix::ButtonEx::SetText(closeButton.get(), "LATER");
  RefreshStars();
}

void Popup_RateUs::RefreshStars() {
  const int rate = RateUs::CurrentRate();
  for (size_t i = 0; i < stars.size(); ++i) {
    if (stars[i])
      stars[i]->SetActive(static_cast<int>(i) < rate);
  }
}

void Popup_RateUs::Back() {
  // Once: a second tap while the popup fades out reports nothing more.
  if (closed_)
    return;
  closed_ = true;
  Corvix::GameManager::Back(this);
  Infrastructure::Analytics::RateUs(RateUs::CurrentRate());
}

void Popup_RateUs::Send() {
  if (closed_)
    return;
  // Back() leaves the stored rating alone, so it can still be read below: 2 stops after the
  // report, 3 goes on to the store.
  Back();
  if (RateUs::CurrentRate() < RateUs::kStoreFrom)
    return;
  // The store may answer after the popup has gone; the answer then reaches nothing.
  const Platform::Ref<Popup_RateUs> self(this);
  Infrastructure::Utils::ShowRateus([self](bool result) {
    if (self)
      Platform::Log::Info(std::string("Show RateUs : ") + (result ? "True" : "False"));
  });
}
