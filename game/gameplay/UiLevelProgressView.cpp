/*
 * Start launches one coroutine, which writes both level numbers once and then keeps passing the
 * racer's z position and the path length to the bar.
 */
#include "game/gameplay/UiLevelProgressView.h"

#include <string>

#include "game/config/PlayInfo.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/Playground.h"
#include "platform/scene/GameObject.h"

namespace {

void SetText(Platform::Text* label, int value) {
  if (label == nullptr)
    return;
  label->text = std::to_string(value);
  label->SetVerticesDirty();
}

}  // namespace

void UiLevelProgressView::Start() {
  StartCoroutine(Poll());
}

Platform::Task<> UiLevelProgressView::Poll() {
  const int number = Kel::PlayInfo::level().number;
  SetText(currLevelText.get(), number);
  SetText(nextLevelText.get(), number + 1);
  // The labels are already written, so without a bar there is nothing left to poll for.
  if (!levelBar)
    co_return;
  while (true) {
    // Checked anew each round: with no racer at the moment the bar keeps its last value and
    // polling goes on.
    if (const Player* hero = Playground::player(); hero != nullptr && levelBar) {
      levelBar->Set(hero->transform().position().z, Kel::PlayInfo::stats().pathLength);
    }
    co_await Platform::WaitForSeconds(kPeriod);
  }
}
