// The popup that tells the player about a purchase the store may still hold, with one button
// that closes it; what happens next is the caller's, run once the popup has closed.
#pragma once

#include <functional>
#include <string>

#include "framework/screens/GameState.h"
#include "platform/object/Ref.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Infrastructure {

class Popup_Purchase : public Corvix::GameState {
  CORVIX_SCREEN(Popup_Purchase)

 public:
  Platform::Ref<Platform::Text> title;
  Platform::Ref<Platform::Text> description;
  Platform::Ref<Platform::Button> closeButton;
  /// The button's caption, as the template gives it.
  Platform::Ref<Platform::Text> closeButtonLabel;
  /// Run once, after the popup has closed (by its button or the back key).
  std::function<void()> callback;
  KEL_FIELDS(title, description, closeButton, closeButtonLabel)

  /// Shows both texts (keys of the language table) and keeps the callback.
  Popup_Purchase* Setup(const std::string& titleText, const std::string& descriptionText,
                        std::function<void()> onClosed);
  /// Closes the popup, then runs the callback.
  void Back() override;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace Infrastructure
