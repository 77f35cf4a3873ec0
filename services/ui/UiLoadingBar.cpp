/*
 * Each frame takes a target from the loader's progress and the elapsed time, moves the shown share
 * part of the way there and turns it into a fill width.
 */
#include "services/ui/UiLoadingBar.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "services/loader/Loader.h"
#include "services/ui/Popup_Loading.h"

namespace Infrastructure {

float UiLoadingBar::Target(float work, float seconds) {
  // With half the work done, 0.6 seconds give 0.2 (time decides) and 2.4 seconds give 0.5 (work
  // decides).
  const float time = std::clamp(seconds / Popup_Loading::kMinimumSeconds, 0.0f, 1.0f);
  return std::min(std::clamp(work, 0.0f, 1.0f), time);
}

void UiLoadingBar::Start() {
  shown_ = 0.0f;
  Apply();
}

void UiLoadingBar::Update() {
  const float target = Target(Loader::Progress(), Platform::Time::time());
  // The clamp keeps a long frame from overshooting: at a catchUp of 8, 0.125 seconds already close
  // the whole gap.
  const float step = std::clamp(catchUp * Platform::Time::unscaledDeltaTime(), 0.0f, 1.0f);
  // Eases towards the work done; the end is reached exactly, and nothing ever runs back.
  float next = shown_ + (target - shown_) * step;
  if (target >= 1.0f && 1.0f - next < 0.01f)
    next = 1.0f;
  shown_ = std::max(shown_, std::min(next, target));
  Apply();
}

void UiLoadingBar::Apply() {
  if (Platform::RectTransform* rect = gameObject().rectTransform())
    rect->SetSizeWithCurrentAnchors(0, emptyWidth + (fullWidth - emptyWidth) * shown_);
}

}  // namespace Infrastructure
