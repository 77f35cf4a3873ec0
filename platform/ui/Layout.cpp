/*
 * Answers what size an object wants by polling the layout elements among its components and
 * settling their differences by priority. The three size queries share one search and differ in
 * the value they read.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <climits>

#include "platform/scene/GameObject.h"
#include "platform/ui/LayoutElement.h"

namespace Platform {
namespace {

// A negative value is skipped before the priority is recorded, so a silent element does not block
// lower ones. If priority 0 says 120 and priority 1 says -1, the result is 120; if priority 1 says
// 50, it is 50, although smaller.
template <class Get>
float LayoutProperty(const RectTransform& rect, Get&& get, float fallback) {
  float best = fallback;
  int bestPriority = INT_MIN;
  for (const auto& c : rect.gameObject().components()) {
    if (!c->isActiveAndEnabled())
      continue;
    const auto* e = dynamic_cast<const ILayoutElement*>(c.get());
    if (e == nullptr)
      continue;
    const int priority = e->layoutPriority();
    if (priority < bestPriority)
      continue;
    const float value = get(*e);
    if (value < 0.0f)
      continue;
    if (priority > bestPriority) {
      best = value;
      bestPriority = priority;
    } else if (value > best) {
      best = value;
    }
  }
  return best;
}

}  // namespace

namespace LayoutUtility {

float GetMinSize(const RectTransform& rect, int axis) {
  return LayoutProperty(
      rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); },
      0.0f);
}

float GetPreferredSize(const RectTransform& rect, int axis) {
  const float preferred = LayoutProperty(
      rect,
      [axis](const ILayoutElement& e) {
        return axis == 0 ? e.preferredWidth() : e.preferredHeight();
      },
      0.0f);
  // A minimum of 80 with a preferred size of 50 gives 80.
  return std::max(GetMinSize(rect, axis), preferred);
}

float GetFlexibleSize(const RectTransform& rect, int axis) {
  return LayoutProperty(
      rect,
      [axis](const ILayoutElement& e) {
        return axis == 0 ? e.flexibleWidth() : e.flexibleHeight();
      },
      0.0f);
}

// One enabled element with the flag is enough, whatever its priority.
bool IgnoresLayout(const RectTransform& rect) {
  for (const LayoutElement* e : rect.gameObject().EachComponent<LayoutElement>()) {
    if (e->enabled() && e->ignoreLayout)
      return true;
  }
  return false;
}

}  // namespace LayoutUtility

}  // namespace Platform
