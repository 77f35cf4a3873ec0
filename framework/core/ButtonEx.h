// Button helpers: fading a button in and out of use, and setting its title.
#pragma once

#include <string>

namespace Platform {
class Button;
}

namespace Corvix {

class ButtonEx {
 public:
  /// Adds a canvas group when missing, fades it to the alpha of the button's normal or disabled
  /// colour and sets whether the button can be pressed. Nothing for a missing button.
  static Platform::Button* SetInteractable(Platform::Button* button, bool interactable);
  /// Sets the first active text on the button or under it.
  static Platform::Button* SetText(Platform::Button* button, const std::string& text);
};

}  // namespace Corvix
