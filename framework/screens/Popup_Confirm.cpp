/*
 * Fills in a dialog and reports the answer through one callback. The Setup forms, with text given
 * directly or by key, all lead to the first, which stores the callback and titles the buttons;
 * they return the dialog so that calls can be chained. A click or the back key ends in Close,
 * which takes the popup off the screen stack and then tells the callback.
 */
#include "framework/screens/Popup_Confirm.h"

#include "framework/core/ButtonEx.h"
#include "framework/core/CommonEx.h"
#include "framework/core/TransformEx.h"
#include "framework/localization/LocalKit.h"
#include "framework/localization/LocalText.h"
#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Corvix {
namespace {

// An empty title hides the button and a later non-empty one shows it again, so a dialog can be set
// up more than once.
void Title(Platform::Button* button, const std::string& title) {
  if (button == nullptr)
    return;
  button->gameObject().SetActive(!title.empty());
  if (!title.empty())
    ButtonEx::SetText(button, title);
}

}  // namespace

void Popup_Confirm::Awake() {
  if (okButton)
    okButton->onClick.Subscribe([this] { Close(true); });
  if (cancelButton)
    cancelButton->onClick.Subscribe([this] { Close(false); });
}

void Popup_Confirm::Start() {
  UiShowHide::ShowAll(gameObject());
}

Popup_Confirm* Popup_Confirm::Setup(const std::string& okTitle, const std::string& cancelTitle,
                                    Callback callback) {
  callbackFunc = std::move(callback);
  Title(okButton.get(), okTitle);
  Title(cancelButton.get(), cancelTitle);
  return this;
}

Popup_Confirm* Popup_Confirm::Setup(const std::string& desc, const std::string& okTitle,
                                    const std::string& cancelTitle, Callback callback) {
  Setup(okTitle, cancelTitle, std::move(callback));
  return SetText(desc);
}

Popup_Confirm* Popup_Confirm::Setup(const std::string& desc, bool displayOkButton,
                                    bool displayCancelButton, Callback callback) {
  // The flags become titles, because an empty title is what hides a button: true and false give
  // "OK" and "".
  const std::string ok = displayOkButton ? "OK" : "";
  const std::string cancel = displayCancelButton ? "Cancel" : "";
  return Setup(desc, ok, cancel, std::move(callback));
}

Popup_Confirm* Popup_Confirm::SetupByKey(const std::string& stringKey, const std::string& okTitle,
                                         const std::string& cancelTitle, Callback callback) {
  return Setup(LocalKit::Get(stringKey), okTitle, cancelTitle, std::move(callback));
}

Popup_Confirm* Popup_Confirm::SetupByKey(const std::string& stringKey, bool displayOkButton,
                                         bool displayCancelButton, Callback callback) {
  return Setup(LocalKit::Get(stringKey), displayOkButton, displayCancelButton, std::move(callback));
}

Popup_Confirm* Popup_Confirm::SetText(const std::string& desc,
                                      const std::optional<std::vector<std::string>>& args) {
  // Missing args become an empty list.
  Corvix::LocalText::Show(descLabel.get(), desc, args.value_or(std::vector<std::string>{}));
  return this;
}

Popup_Confirm* Popup_Confirm::SetTextByKey(const std::string& key,
                                           const std::optional<std::vector<std::string>>& args) {
  return SetText(LocalKit::Get(key), args);
}

Popup_Confirm* Popup_Confirm::SetDecoration(int index) {
  if (decoration)
    TransformEx::SetActiveChild(decoration->transform(), index);
  return this;
}

void Popup_Confirm::Close(bool isok) {
  // Closed first, so the callback already finds the popup off the stack and can open the next
  // screen.
  GameManager::Back(this);
  if (callbackFunc)
    callbackFunc(isok);
}

void Popup_Confirm::Back() {
  // The back key answers as Cancel does, even when that button is hidden.
  Close(false);
}

}  // namespace Corvix
