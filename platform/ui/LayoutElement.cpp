/*
 * Sets a rectangle's width or height to the minimum or preferred size reported by the layout
 * elements on the same object; an unconstrained axis is left as it is.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Layout.h"

namespace Platform {

void ContentSizeFitter::Fit(int axis) {
  RectTransform* rect = gameObject().rectTransform();
  if (rect == nullptr)
    return;
  const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained)
    return;
  const float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                              : LayoutUtility::GetPreferredSize(*rect, axis);
  rect->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace Platform
