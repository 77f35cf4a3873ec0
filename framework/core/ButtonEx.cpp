/*
 * Both helpers accept a null button and return the pointer they were given, so calls can be
 * nested; one switches a button's use and fade, the other its title.
 */
#include "framework/core/ButtonEx.h"

#include "framework/localization/LocalText.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Corvix {

Platform::Button* ButtonEx::SetInteractable(Platform::Button* button, bool interactable) {
  if (button == nullptr)
    return nullptr;
  Platform::GameObject& object = button->gameObject();
  auto* group = object.GetComponent<Platform::CanvasGroup>();
  if (group == nullptr)
    group = &object.AddComponent<Platform::CanvasGroup>();
  // Only the alpha of the two colours is used, so the fade follows the button's own colour
  // settings.
  group->alpha = interactable ? button->colors.normal.a : button->colors.disabled.a;
  button->setInteractable(interactable);
  return button;
}

Platform::Button* ButtonEx::SetText(Platform::Button* button, const std::string& text) {
  if (button == nullptr)
    return nullptr;
  LocalText::Show(button->gameObject().GetComponentInChildren<Platform::Text>(), text);
  return button;
}

}  // namespace Corvix
