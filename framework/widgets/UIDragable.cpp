/*
 * Turns pointer events into a constrained position for a UI element and reports each step to a
 * listener. One shared DragState holds the dragged element and a cancel request: OnDrag sets the
 * first, CancelDrag the second, and OnEndDrag clears both. A cancel is acted on by the next
 * OnDrag, which then ends the drag itself. UIDragableMover wraps the listener and applies the
 * reported position.
 */
#include "framework/widgets/UIDragable.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"

namespace Corvix {
namespace {

struct DragState {
  Platform::Ref<UIDragable> current;
  bool cancelDrag = false;
};

DragState& Drag() {
  return Platform::EngineState<DragState>();
}

/// To the nearest multiple of `step`, a half going to the even multiple.
float SnapTo(float value, float step) {
  if (step <= 0.0f)
    return value;
  const float n = value / step;
  float nearest = std::floor(n + 0.5f);
  // The floor above rounds a half up, so an odd result is stepped back: with a step of 1, 2.5
  // gives 3 and then 2, while 3.5 gives 4 and stays.
  if (nearest - n == 0.5f && std::fmod(nearest, 2.0f) != 0.0f)
    nearest -= 1.0f;
  return nearest * step;
}

}  // namespace

UIDragable* UIDragable::current() {
  return Drag().current.get();
}

void UIDragable::CancelDrag() {
  if (current() != nullptr)
    Drag().cancelDrag = true;
}

bool UIDragable::cancelPending() {
  return Drag().cancelDrag;
}

glm::vec2 UIDragable::Constrain(glm::vec2 p) const {
  if (snap.activated)
    p = {SnapTo(p.x, snap.threshold.x), SnapTo(p.y, snap.threshold.y)};
  // Bounding comes after snapping, so the bounds win over the grid: a step of 10 and a maximum of
  // 25 turn 28 into 30 and then 25.
  if (bound.activated) {
    // std::clamp needs its low limit not above the high one, so the two corners are sorted first
    // and may be entered either way round.
    p.x = std::clamp(p.x, std::min(bound.min.x, bound.max.x), std::max(bound.min.x, bound.max.x));
    p.y = std::clamp(p.y, std::min(bound.min.y, bound.max.y), std::max(bound.min.y, bound.max.y));
  }
  return p;
}

bool UIDragable::PointerInParent(const Platform::PointerEventData& eventData,
                                 glm::vec2& point) const {
  const Platform::RectTransform* parent = parentRectTransform();
  if (parent == nullptr)
    return false;
  const auto local = Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(
      *parent, eventData.position);
  if (!local)
    return false;
  point = *local;
  return true;
}

void UIDragable::OnBeginDrag(Platform::PointerEventData& eventData) {
  glm::vec2 point{0.0f};
  // Keeps the element from jumping to the pointer: anchored at 100 and grabbed at 130 the offset
  // is -30, so a pointer at 150 puts it at 120.
  if (rectTransform() != nullptr && PointerInParent(eventData, point))
    offset = rectTransform()->anchoredPosition() - point;
  OnStateChanged(State::StartDrag);
}

void UIDragable::OnDrag(Platform::PointerEventData& eventData) {
  if (Drag().cancelDrag) {
    // The event system sends this element no more drag events, and no end either.
    eventData.pointerDrag = nullptr;
    OnEndDrag(eventData);
    return;
  }
  if (IsFreezed)
    return;
  Drag().current = this;
  glm::vec2 point{0.0f};
  if (!PointerInParent(eventData, point))
    return;
  Position = Constrain(point + offset);
  Delta = eventData.delta;
  OnStateChanged(State::Dragging);
}

void UIDragable::OnEndDrag(Platform::PointerEventData&) {
  Drag().cancelDrag = false;
  Drag().current = nullptr;
  OnStateChanged(State::EndDrag);
}

void UIDragableMover::Awake() {
  if (dragable == nullptr)
    dragable = gameObject().GetComponent<UIDragable>();
  if (dragable == nullptr)
    return;
  // Keeps whatever listener the element had.
  dragable->OnStateChanged = [self = Platform::Ref<UIDragableMover>(this),
                              before = std::move(dragable->OnStateChanged)](UIDragable::State s) {
    if (before)
      before(s);
    if (s != UIDragable::State::Dragging || !self || !self->dragable)
      return;
    if (Platform::RectTransform* rect = self->dragable->rectTransform())
      rect->setAnchoredPosition(self->dragable->Position);
  };
}

}  // namespace Corvix
