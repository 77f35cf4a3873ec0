/*
 * Moves a content rectangle in response to pointer events and then, once per LateUpdate, springs
 * it back, lets it coast or samples its drag speed. Both paths measure view and content as boxes
 * in the view's local space, which UpdateBounds must refresh before CalculateOffset can tell how
 * far an edge has come inside the view. Handlers only change position and flags; LateUpdate
 * compares the result with the previous snapshot and raises the change event.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace Platform {
namespace {

/// Critically damped spring towards `target` (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The floor keeps the division below finite when elasticity is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  if ((target - current > 0.0f) == (output > target)) {
    output = target;  // never overshoot
    velocity = 0.0f;
  }
  return output;
}

/// How far content pulled `overStretching` beyond its edge shows: less and less the further.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f)
    return 0.0f;
  const float sign = overStretching < 0.0f ? -1.0f : 1.0f;
  // The result nears viewSize but never reaches it: a pull of 100 in a view of 200 shows about 43.
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get())
    return v;
  return gameObject().rectTransform();
}

// Taking the snapshot here keeps the first LateUpdate from reporting a change when nothing has
// moved since enabling.
void ScrollRect::OnEnable() {
  UpdateBounds();
  UpdatePrevData();
}

// With dragging_ cleared, OnDrag ignores the rest of an interrupted drag until a new OnBeginDrag.
void ScrollRect::OnDisable() {
  dragging_ = false;
  scrolling_ = false;
  velocity_ = glm::vec2(0.0f);
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  if (view == nullptr)
    return;
  const Rect vr = view->rect();
  viewBounds_ = Bounds{vr.min(), vr.max()};
  RectTransform* c = content.get();
  if (c == nullptr) {
    contentBounds_ = Bounds{};
    return;
  }
  // Going through world space takes in the content's own scale and rotation; the box is then the
  // extent of its four corners along the view's axes.
  glm::vec3 corners[4];
  c->GetWorldCorners(corners);
  const glm::mat4 toView = view->worldToLocalMatrix();
  glm::vec2 lo(std::numeric_limits<float>::max());
  glm::vec2 hi(std::numeric_limits<float>::lowest());
  for (const glm::vec3& corner : corners) {
    const glm::vec2 p(toView * glm::vec4(corner, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Content smaller than the view counts as view-sized, placed by its pivot, so a short list
  // rests at its top (pivot y 1) instead of sliding about.
  glm::vec2 size = hi - lo;
  glm::vec2 centre = (lo + hi) * 0.5f;
  const glm::vec2 excess = viewBounds_.size() - size;
  for (int a = 0; a < 2; ++a) {
    if (excess[a] > 0.0f) {
      // For a view spanning -400 to 0 and content from -100 to 0 with pivot 1, the centre moves
      // from -50 to -200, so the box matches the view and no correction results.
      centre[a] -= excess[a] * (c->pivot[a] - 0.5f);
      size[a] = viewBounds_.size()[a];
    }
  }
  contentBounds_ = Bounds{centre - size * 0.5f, centre + size * 0.5f};
}

// UpdateBounds makes the content box at least view-sized, so a gap can open on only one side of an
// axis. With a view from 0 to 100 and content from 10 to 210, minOffset is -10 and the content
// must move 10 left. The small tolerance stops rounding errors from counting as gaps.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movementType == MovementType::Unrestricted)
    return offset;
  const glm::vec2 lo = contentBounds_.min + delta;
  const glm::vec2 hi = contentBounds_.max + delta;
  if (horizontal) {
    const float minOffset = viewBounds_.min.x - lo.x;
    const float maxOffset = viewBounds_.max.x - hi.x;
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical) {
    const float minOffset = viewBounds_.min.y - lo.y;
    const float maxOffset = viewBounds_.max.y - hi.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
  RectTransform* c = content.get();
  if (c == nullptr)
    return;
  const glm::vec2 current = c->anchoredPosition();
  // A locked axis keeps its present coordinate, whatever the caller worked out for it.
  if (!horizontal)
    position.x = current.x;
  if (!vertical)
    position.y = current.y;
  if (position != current) {
    c->setAnchoredPosition(position);
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left)
    velocity_ = glm::vec2(0.0f);  // a finger on the list stops it
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  RectTransform* view = viewRect();
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled() || view == nullptr ||
      !content)
    return;
  UpdateBounds();
  const auto local =
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position);
  if (!local)
    return;
  // Both starting points are kept so OnDrag can place the content from the total pointer travel,
  // without adding up errors from event to event.
  pointerStartLocal_ = *local;
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* view = viewRect();
  if (!dragging_ || eventData.button != PointerButton::Left || !isActiveAndEnabled() ||
      view == nullptr || !content)
    return;
  const auto local =
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, eventData.position);
  if (!local)
    return;
  UpdateBounds();
  glm::vec2 position = contentStartPosition_ + (*local - pointerStartLocal_);
  // The bounds describe the content where it is now, so the wanted position is passed as a
  // difference from that.
  const glm::vec2 offset = CalculateOffset(position - content->anchoredPosition());
  // This puts the content exactly at its edge, which is all Clamped needs. Elastic then gives back
  // part of the pull: 100 too far in a view of 200 has offset -100 and ends about 43 past the
  // edge.
  position += offset;
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0.0f)
      position.x -= RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0.0f)
      position.y -= RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

// velocity_ is left as it is, so LateUpdate can carry the content on from the drag.
void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left)
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
  if (!isActiveAndEnabled() || !content)
    return;
  UpdateBounds();
  glm::vec2 delta = eventData.scrollDelta;
  delta.y *= -1.0f;  // wheel away from the user shows what is above: content moves down
  // A view that scrolls one way uses whichever wheel component is larger, so a sideways wheel also
  // moves a vertical list.
  if (vertical && !horizontal) {
    if (std::abs(delta.x) > std::abs(delta.y))
      delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x))
      delta.x = delta.y;
    delta.y = 0.0f;
  }
  // Stays set until the end of the next LateUpdate, where it makes the spring softer.
  if (eventData.IsScrolling())
    scrolling_ = true;
  glm::vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped)
    position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (c == nullptr)
    return;
  UpdateBounds();
  const float dt = Time::unscaledDeltaTime();
  const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
  // While dragging, the pointer alone decides the position, so neither spring nor inertia runs.
  if (dt > 0.0f && !dragging_ && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    glm::vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // Each axis picks its own motion: one may spring back while the other still coasts. The
      // spring starts from the current velocity, so a fling past the edge slows smoothly before
      // returning.
      if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
        float speed = velocity_[a];
        const float smoothTime = scrolling_ ? elasticity * 3.0f : elasticity;
        position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, smoothTime, dt);
        if (std::abs(speed) < 1.0f)
          speed = 0.0f;
        velocity_[a] = speed;
      } else if (inertia) {
        // Raising the rate to the power dt makes the slowdown independent of frame rate: at 0.135,
        // half a second leaves about 0.37 of the speed, in one step or many. Speeds below 1 are
        // cut to zero so the motion ends.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity_[a]) < 1.0f)
          velocity_[a] = 0.0f;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0.0f;
      }
    }
    if (movementType == MovementType::Clamped)
      position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0.0f) {
    // Must run before UpdatePrevData, while prevPosition_ still holds the last snapshot. The blend
    // moves velocity_ 20% of the way at a dt of 0.02, so one uneven frame does not decide the
    // fling, and holding still lets the speed fade before release.
    const glm::vec2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    velocity_ += (newVelocity - velocity_) * std::min(1.0f, dt * 10.0f);
  }
  if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
      c->anchoredPosition() != prevPosition_) {
    // The snapshot comes before the event, so if a listener moves the content, the next LateUpdate
    // sees that as a new change.
    UpdatePrevData();
    onValueChanged.SafeInvoke(normalizedPosition());
  }
  scrolling_ = false;
}

void ScrollRect::UpdatePrevData() {
  prevPosition_ = content ? content->anchoredPosition() : glm::vec2(0.0f);
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
}

float ScrollRect::NormalizedPosition(int axis) const {
  const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // With nothing hidden there is no range to divide by, so the answer is one end or the other.
  if (hidden <= 0.001f)
    return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.0f : 0.0f;
  // Content 1000 high in a view of 400 hides 600; with 150 of that below the view the result is
  // 0.25. Content pulled past an edge gives values outside 0 to 1.
  return (viewBounds_.min[axis] - contentBounds_.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = content.get();
  if (c == nullptr)
    return;
  UpdateBounds();
  const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
  // The inverse of NormalizedPosition: 0.25 with 600 hidden puts the content's lower edge 150
  // below the view's. The value is not clamped.
  const float wantedMin = viewBounds_.min[axis] - value * hidden;
  const float delta = wantedMin - contentBounds_.min[axis];
  if (std::abs(delta) > 0.01f) {
    glm::vec2 position = c->anchoredPosition();
    position[axis] += delta;
    // Set directly rather than through SetContentAnchoredPosition, so this also works on an axis
    // the user cannot scroll. Clearing that axis's velocity stops inertia from carrying the
    // content away again.
    c->setAnchoredPosition(position);
    velocity_[axis] = 0.0f;
    UpdateBounds();
  }
}

glm::vec2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  return {NormalizedPosition(0), NormalizedPosition(1)};
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
  SetNormalizedPosition(position.x, 0);
  SetNormalizedPosition(position.y, 1);
}

float ScrollRect::horizontalNormalizedPosition() {
  UpdateBounds();
  return NormalizedPosition(0);
}

void ScrollRect::setHorizontalNormalizedPosition(float value) {
  SetNormalizedPosition(value, 0);
}

float ScrollRect::verticalNormalizedPosition() {
  UpdateBounds();
  return NormalizedPosition(1);
}

void ScrollRect::setVerticalNormalizedPosition(float value) {
  SetNormalizedPosition(value, 1);
}

}  // namespace Platform
