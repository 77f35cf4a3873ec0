#include "services/billing/Popup_Purchase.h"

#include <utility>

#include "framework/core/CommonEx.h"
#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/scene/GameObject.h"

namespace Infrastructure {

void Popup_Purchase::Awake() {
  // Here rather than in Setup: a second Setup must not close the popup twice.
  if (closeButton)
    closeButton->onClick.Subscribe([this] { Back(); });
}

void Popup_Purchase::Start() {
  Corvix::UiShowHide::ShowAll(gameObject());
}

Popup_Purchase* Popup_Purchase::Setup(const std::string& titleText,
                                      const std::string& descriptionText,
                                      std::function<void()> onClosed) {
  Corvix::LocalText::Show(title.get(), titleText);
  Corvix::LocalText::Show(description.get(), descriptionText);
  callback = std::move(onClosed);
  return this;
}

void Popup_Purchase::Back() {
  Corvix::GameManager::Back(this);
  // Taken out first: the button and the back key in one frame run it once.
  const std::function<void()> onClosed = std::move(callback);
  callback = nullptr;
  Corvix::CommonEx::SafeInvoke(onClosed);
}

}  // namespace Infrastructure
