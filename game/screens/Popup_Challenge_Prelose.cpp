#include <string>
#include <utility>

#include "framework/screens/GameManager.h"
#include "framework/screens/UiShowHide.h"
#include "game/ads/Ad.h"
#include "game/screens/ChallengeScreens.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

Popup_Challenge_Prelose* Popup_Challenge_Prelose::Setup(std::function<void(bool)> callback) {
  callbackFunc_ = std::move(callback);
  const Infrastructure::Ad::Place& place = Kel::Ad::Places::challengeLosing();
  const Platform::Ref<Popup_Challenge_Prelose> self(this);
  if (adButton) {
    // Built in two steps: GCC 12 at -O3 warns wrongly on "x" + a temporary string.
    std::string label = "x";
    label += std::to_string(place.reward);
    adButton->Setup(label, place, [self] {
      if (self)
        self->Close(true);
    });
  }
  if (nothankButton) {
    nothankButton->onClick.Subscribe([self] {
      if (self)
        self->Back();
    });
  }
  Corvix::UiShowHide::ShowAll(gameObject());
  return this;
}

void Popup_Challenge_Prelose::Start() {
  Corvix::UiShowHide::ShowAll(gameObject());
}

void Popup_Challenge_Prelose::Close(bool keepmove) {
  // An ad paying after "no thanks", or a second press, changes nothing.
  if (!enabled())
    return;
  setEnabled(false);
  Corvix::GameManager::Back(this);
  if (callbackFunc_) {
    std::function<void(bool)> callback = std::move(callbackFunc_);
    callbackFunc_ = nullptr;
    callback(keepmove);
  }
}
