/*
 * Gathers a button, its caption, emitters and canvas group, and switches them between a usable and
 * an unusable look. Awake must run before SetInteractable, which relies on the group and the alpha
 * found there.
 */
#include "framework/widgets/UiJuicyButton.h"

#include "platform/scene/GameObject.h"

namespace Corvix {

void UiJuicyButton::Awake() {
  if (button == nullptr)
    button = gameObject().GetComponent<Platform::Button>();
  if (caption == nullptr)
    caption = gameObject().GetComponentInChildren<Platform::Text>(true);
  if (particles.empty()) {
    for (UiParticleEmitter* emitter : gameObject().GetComponentsInChildren<UiParticleEmitter>(true))
      particles.emplace_back(emitter);
  }
  canvasGroup = gameObject().GetComponentInChildren<Platform::CanvasGroup>(true);
  if (button != nullptr) {
    // The handler captures this, so OnDestroy has to remove it by the number kept here.
    clickSubscription_ = button->onClick.Subscribe([this] { OnClick.SafeInvoke(); });
    // The group fades the disabled button; its tint keeps the colour only.
    disabledColorAlpha = button->colors.disabled.a;
    // Stops the fade from counting twice: a tint alpha of 0.5 under a group alpha of 0.5 would
    // show at 0.25. The old value must be saved before this line.
    button->colors.disabled.a = 1.0f;
  }
}

void UiJuicyButton::Start() {
  for (const auto& emitter : particles) {
    if (emitter != nullptr)
      emitter->Play();
  }
}

void UiJuicyButton::OnDestroy() {
  if (button != nullptr && clickSubscription_ != 0)
    button->onClick.Unsubscribe(clickSubscription_);
}

void UiJuicyButton::SetText(const std::string& text) {
  if (caption != nullptr)
    caption->SetText(text);
}

void UiJuicyButton::SetInteractable(bool value) {
  for (const auto& emitter : particles) {
    if (emitter == nullptr)
      continue;
    if (value)
      emitter->Play();
    else
      emitter->Stop(false);
  }
  if (canvasGroup != nullptr) {
    canvasGroup->blocksRaycasts = value;
    canvasGroup->alpha = value ? 1.0f : disabledColorAlpha;
  }
}

void UiJuicyButton::SetActive(bool value) {
  gameObject().SetActive(value);
}

}  // namespace Corvix
