// The general message and confirmation dialog: a text, an OK and a Cancel button (either may be
// hidden), optional decorations, and a callback told which one was chosen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"

namespace Platform {
class Button;
class Text;
class GameObject;
}  // namespace Platform

namespace Corvix {

class Popup_Confirm : public GameState {
  CORVIX_SCREEN(Popup_Confirm)

 public:
  using Callback = std::function<void(bool)>;

  Platform::Ref<Platform::Text> descLabel;
  Platform::Ref<Platform::Button> okButton;
  Platform::Ref<Platform::Button> cancelButton;
  Platform::Ref<Platform::GameObject> decoration;
  /// Told true for OK, false for Cancel or the back key.
  Callback callbackFunc;
  KEL_FIELDS(descLabel, okButton, cancelButton, decoration)

  /// A button whose title is empty is hidden.
  Popup_Confirm* Setup(const std::string& okTitle, const std::string& cancelTitle,
                       Callback callback);
  Popup_Confirm* Setup(const std::string& desc, const std::string& okTitle,
                       const std::string& cancelTitle, Callback callback);
  // Literal titles would otherwise pick the bool overloads below.
  Popup_Confirm* Setup(const std::string& desc, const char* okTitle, const char* cancelTitle,
                       Callback callback) {
    return Setup(desc, std::string(okTitle), std::string(cancelTitle), std::move(callback));
  }
  Popup_Confirm* SetupByKey(const std::string& stringKey, const char* okTitle,
                            const char* cancelTitle, Callback callback) {
    return SetupByKey(stringKey, std::string(okTitle), std::string(cancelTitle),
                      std::move(callback));
  }
  /// "OK" and "Cancel" for the buttons asked for.
  Popup_Confirm* Setup(const std::string& desc, bool displayOkButton, bool displayCancelButton,
                       Callback callback);
  Popup_Confirm* SetupByKey(const std::string& stringKey, const std::string& okTitle,
                            const std::string& cancelTitle, Callback callback);
  Popup_Confirm* SetupByKey(const std::string& stringKey, bool displayOkButton,
                            bool displayCancelButton, Callback callback);
  /// The message, with {0}, {1} … replaced by `args` when given.
  Popup_Confirm* SetText(const std::string& desc,
                         const std::optional<std::vector<std::string>>& args = std::nullopt);
  Popup_Confirm* SetTextByKey(const std::string& key,
                              const std::optional<std::vector<std::string>>& args = std::nullopt);
  Popup_Confirm* SetDecoration(int index);
  void Close(bool isok);
  void Back() override;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace Corvix
