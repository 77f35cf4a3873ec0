#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "framework/core/ButtonEx.h"
#include "framework/core/Vibration.h"
#include "framework/localization/LocalText.h"
#include "framework/screens/UiShowHide.h"
#include "framework/widgets/UIProgressBar.h"
#include "game/ads/Ad.h"
#include "game/config/PlayInfo.h"
#include "game/factory/Factory.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "game/screens/LevelEndScreens.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace {

constexpr int64_t kVibrateMs = 150;
constexpr float kShowDelay = 2.0f;
constexpr float kAdDelay = 2.0f;

/// How far the human got: its own last segment completion, since the shared counter follows
/// whichever racer is ahead.
float PassedPath() {
  if (Player* human = Playground::player()) {
    if (PlayerMovement* movement = human->Movement())
      return movement->lastPosition.z;
  }
  return Kel::PlayInfo::stats().pathPassed;
}

}  // namespace

int State_Lose::ProgressPercent(float passed, float length) {
  if (!(length > 0.0f))
    return 0;
  const double percent = static_cast<double>(passed) * 100.0 / static_cast<double>(length);
  if (!std::isfinite(percent))
    return 0;
  return static_cast<int>(std::nearbyint(std::clamp(percent, 0.0, 100.0)));
}

State_Lose* State_Lose::Setup(std::function<void(bool)> onClose) {
  Corvix::Vibration::Vibrate(kVibrateMs);
  onClose_ = std::move(onClose);
  // A second set-up only swaps the handler: the buttons keep one subscription each.
  if (wired_)
    return this;
  wired_ = true;
  const Platform::Ref<State_Lose> self(this);
  if (tryAgainButton) {
    tryAgainButton->onClick.Subscribe([self] {
      if (self)
        self->TryAgain();
    });
  }
  if (adButton) {
    adButton->Setup("SKIP LEVEL", Kel::Ad::Places::campaignLoseClaim(), [self] {
      if (self)
        self->Close(true);
    });
  }
  return this;
}

void State_Lose::Back() {
  TryAgain();
}

void State_Lose::TryAgain() {
  if (closed_)
    return;
  Corvix::ButtonEx::SetInteractable(tryAgainButton.get(), false);
  Corvix::GameState::Back();
  Close(false);
}

void State_Lose::Close(bool isSkip) {
  if (closed_)
    return;
  closed_ = true;
  if (!onClose_)
    return;
  // The handler may destroy this screen; call a moved-out copy.
  std::function<void(bool)> onClose = std::move(onClose_);
  onClose_ = nullptr;
  onClose(isSkip);
}

void State_Lose::Start() {
  StartCoroutine(Present());
}

Platform::Task<> State_Lose::Present() {
  Corvix::LocalText::Show(levelLabel.get(), "LEVEL {0}\nFAILED!",
                          {std::to_string(Kel::PlayInfo::level().number)});
  const float length = Kel::PlayInfo::stats().pathLength;
  const float passed = PassedPath();
  const int percent = ProgressPercent(passed, length);
  Corvix::LocalText::Show(progressLabel.get(), "{0}% Completed!", {std::to_string(percent)});
  // The bar shows the label's figure, so a track without a length draws it empty, not full.
  if (progressBar)
    progressBar->Set(static_cast<float>(percent), 100.0f);

  co_await Platform::WaitForSeconds(kShowDelay);
  Corvix::UiShowHide::ShowAll(gameObject());
  Kel::GameSounds::Play(Kel::Factory::Sounds().lose);

  co_await Platform::WaitForSeconds(kAdDelay);
  Kel::Ad::ShowLevelEnd();
}
