/*
 * Ties a click sound to the button on the same object for as long as the component lives: Start
 * subscribes, OnDestroy unsubscribes.
 */
#include "game/ui/UiButtonSound.h"

#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "platform/scene/GameObject.h"

void UiButtonSound::Start() {
  Platform::Button* button = gameObject().GetComponent<Platform::Button>();
  if (button == nullptr) {
    Platform::Destroy(this);
    return;
  }
  button_ = button;
  subscription_ =
      button->onClick.Subscribe([] { Kel::GameSounds::Play(Kel::Factory::Sounds().buttonClick); });
}

// If Start found no button, the empty reference and the -1 id make this a no-op.
void UiButtonSound::OnDestroy() {
  // The button may outlive this component; its clicks then stay silent.
  if (Platform::Button* button = button_.get(); button != nullptr && subscription_ >= 0)
    button->onClick.Unsubscribe(subscription_);
}
