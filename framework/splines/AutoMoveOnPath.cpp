/*
 * Adds speed times game time to a distance each frame and puts the target at that distance on the
 * spline. Play zeroes the distance, records the target's position and enables the component; Stop
 * disables it and writes the recorded position back.
 */
#include "framework/splines/AutoMoveOnPath.h"

#include "framework/core/TransformEx.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Corvix {

void AutoMoveOnPath::Awake() {
  // Settled here because Start may call Play, which does nothing without a target.
  if (!target)
    target = &transform();
}

void AutoMoveOnPath::Start() {
  Register();
  if (autoStart)
    Play(false);
  else
    setEnabled(false);
}

void AutoMoveOnPath::Play(bool /*reset*/) {
  Platform::Transform* moved = target.get();
  if (moved == nullptr)
    return;
  distance_ = 0.0f;
  captured_ = TransformEx::GetAnchordPosition(*moved);
  setEnabled(true);
}

void AutoMoveOnPath::Stop() {
  setEnabled(false);
  Platform::Transform* moved = target.get();
  if (moved == nullptr)
    return;
  if (TransformEx::AsRectTransform(*moved) != nullptr)
    TransformEx::SetAnchordPosition(*moved, captured_);
  else
    moved->localPosition = captured_;
}

void AutoMoveOnPath::Update() {
  Spline::Spline* spline = path.get();
  if (spline == nullptr || !target)
    return;
  distance_ += Platform::Time::deltaTime() * speed;
  // Built lazily: the path may start after this widget.
  if (spline->sections().empty())
    spline->Create();
  const float length = spline->Length();
  // The overshoot is dropped: on a path of length 10, a distance of 10.3 becomes 0, not 0.3.
  if (distance_ > length)
    distance_ = 0.0f;
  else if (distance_ < 0.0f)
    distance_ = length;  // running backwards goes round the other way
  Place();
}

void AutoMoveOnPath::Place() {
  const Spline::Section::Point point = path->GetPoint(distance_);
  Platform::Transform& moved = *target;
  TransformEx::SetWorldPosition(moved, point.position);
  if (lookAtPathDirection)
    moved.setRotation(Spline::LookRotation(point.forward, point.upward));
}

}  // namespace Corvix
