/*
 * Tests the children of the scrolled content against the viewport along one axis and switches
 * objects on or off by the result. OnEnable starts the KeepUpdating loop, which calls
 * UpdateChildren, and that asks InView about each entry that has a rectangle.
 */
#include "framework/widgets/UIScrollOptimizer.h"

#include "platform/scene/GameObject.h"

namespace Corvix {

void UIScrollOptimizer::Start() {
  FindRects();
}

bool UIScrollOptimizer::FindRects() {
  rectTransform_ = gameObject().rectTransform();
  Platform::Transform* parent = transform().parent();
  parent_ = parent ? parent->gameObject().rectTransform() : nullptr;
  return rectTransform_ != nullptr && parent_ != nullptr;
}

void UIScrollOptimizer::OnEnable() {
  if (!gameObject().activeInHierarchy())
    return;
  // After a quick switch off and on, the old loop may still be waiting out its period, so it is
  // stopped before another starts.
  StopCoroutine(routine_);
  routine_ = StartCoroutine(KeepUpdating());
}

Platform::Task<> UIScrollOptimizer::KeepUpdating() {
  while (true) {
    if (!enabled())
      co_return;
    UpdateChildren();
    co_await Platform::WaitForSeconds(kPeriod);
  }
}

bool UIScrollOptimizer::InView(float b, float s, float c, float viewport) const {
  // Here b is the top edge, with y growing upwards. With size 100, content at 200 and a viewport
  // of 300, b = -250 shows (-150 < 0 and 250 > 0), while b = -50 is hidden, as 50 is not below 0.
  if (scrollDirection == ScrollDirection::Vertical)
    return b - s + c < 0.0f && b + c + viewport + extraOffset.y > 0.0f;
  return b + s + c > 0.0f && b + c - (viewport + extraOffset.x) < 0.0f;
}

void UIScrollOptimizer::UpdateChildren() {
  // The rectangles may be asked for before the first frame (enabled on waking).
  if ((rectTransform_ == nullptr || parent_ == nullptr) && !FindRects())
    return;
  const int axis = scrollDirection == ScrollDirection::Vertical ? 1 : 0;
  const float c = rectTransform_->anchoredPosition()[axis];
  const float viewport = parent_->rect().size()[axis];
  for (Platform::Transform* child : transform().children()) {
    const Platform::RectTransform* entry = child->gameObject().rectTransform();
    if (entry == nullptr)
      continue;
    const bool show =
        InView(entry->anchoredPosition()[axis], entry->rect().size()[axis], c, viewport);
    if (!manageChild) {
      child->gameObject().SetActive(show);
      continue;
    }
    for (Platform::Transform* inner : child->children())
      inner->gameObject().SetActive(show);
  }
}

}  // namespace Corvix
