/*
 * Resizes the bar along its horizontal axis: a full width of 200 with 30 of 120 gives 50.
 */
#include "framework/widgets/UIProgressBar.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"

namespace Corvix {

void UIProgressBar::Set(float value, float maxValue) {
  Platform::RectTransform* rect = gameObject().rectTransform();
  if (rect == nullptr)
    return;
  // Taken before the first resize, because afterwards the rectangle would report the shrunken
  // width.
  if (initwidth <= 0.0f)
    initwidth = rect->rect().width;
  constexpr float kEpsilon = 1e-6f;
  if (std::fabs(maxValue) < kEpsilon || std::fabs(initwidth) < kEpsilon)
    return;
  rect->SetSizeWithCurrentAnchors(0, std::clamp(initwidth * value / maxValue, 0.0f, initwidth));
}

}  // namespace Corvix
