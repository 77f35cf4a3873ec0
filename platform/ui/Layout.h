// Reading layout sizes for layout groups and size fitters. Elements answer ILayoutElement
// (platform/ui/ILayout.h); the canvas runs the passes (measure bottom-up, control top-down,
// widths before heights). Axis 0 is horizontal, 1 vertical.
#pragma once

#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/ILayout.h"

namespace Platform {

/// Padding inside a layout group, in canvas units.
struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  KEL_FIELDS(left, right, top, bottom)
};

namespace LayoutUtility {
/// What the enabled layout elements on the object say: the highest layout priority with an
/// opinion (a value of 0 or more) wins, the largest value among equals; 0 when none has one.
float GetMinSize(const RectTransform& rect, int axis);
/// Never below the minimum size.
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
/// An enabled LayoutElement on the object asks layout groups to leave it out.
bool IgnoresLayout(const RectTransform& rect);
}  // namespace LayoutUtility

}  // namespace Platform
