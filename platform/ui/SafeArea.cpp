/*
 * Trims a rectangle's local area by whatever part of its on-screen image crosses the safe area's
 * top and bottom, leaving the sides alone. Screen y grows upwards here.
 */
#include "platform/ui/SafeArea.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/window/Screen.h"

namespace Platform {

Rect SafeArea::ChildArea(const RectTransform& rect) const {
  Rect area = rect.rect();
  const Rect onScreen = RectTransformUtility::ScreenRect(rect);
  if (onScreen.height <= 0.0f || area.height <= 0.0f)
    return area;
  const Rect safe = Screen::safeArea();
  // Pixels to the rectangle's own units (a screen rectangle is not turned).
  const float perPixel = area.height / onScreen.height;
  // At 1000 units shown over 2000 pixels, a 100-pixel overlap cuts 50 units.
  const float cutTop = top ? std::max(0.0f, onScreen.max().y - safe.max().y) * perPixel : 0.0f;
  const float cutBottom = bottom ? std::max(0.0f, safe.y - onScreen.y) * perPixel : 0.0f;
  const float kept = std::max(0.0f, area.height - cutTop - cutBottom);
  area.y += std::min(cutBottom, area.height);
  area.height = kept;
  return area;
}

}  // namespace Platform
