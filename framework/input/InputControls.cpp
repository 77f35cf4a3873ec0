/*
 * Turns pointer events on the on-screen controls into the input records that InputManager holds
 * for the game to read. The button, joystick and steering wheel write presses and values as events
 * arrive, and their LateUpdate calls the record's OnLateUpdate once a frame. Button and joystick
 * look up their record in Awake, while the wheel fetches the shared one at each use.
 * UiPlayerControllerBase stands apart: it polls the event system each frame and reports its own
 * Up, Down and Hold states through an event.
 */
#include "framework/input/InputControls.h"

#include <algorithm>
#include <cmath>

#include "framework/core/EventSystemEx.h"
#include "framework/core/TransformEx.h"
#include "platform/input/Input.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace Corvix {
namespace {

// Calls SetActive only on a real change, so it can run every frame. An image that is not assigned
// is ignored.
void SetShown(const Platform::Ref<Platform::GameObject>& object, bool shown) {
  if (Platform::GameObject* o = object.get(); o != nullptr && o->activeSelf() != shown)
    o->SetActive(shown);
}

Platform::RectTransform* RectOf(const Platform::Ref<Platform::Image>& image) {
  Platform::Image* i = image.get();
  return i != nullptr ? i->gameObject().rectTransform() : nullptr;
}

/// The angle in degrees from `from` to `to`, counter-clockwise on the screen (y up) positive.
float CounterClockwiseDegrees(glm::vec2 from, glm::vec2 to) {
  // A point at the centre has no direction, so it counts as no turn instead of giving an arbitrary
  // angle.
  if (glm::length(from) < 1e-6f || glm::length(to) < 1e-6f)
    return 0.0f;
  // From (1, 0) to (0, 1) the cross product is 1 and the dot product 0, which gives +90. Results
  // stay within 180 degrees either way, so a larger turn has to be summed from small steps.
  const float cross = from.x * to.y - from.y * to.x;
  return glm::degrees(std::atan2(cross, glm::dot(from, to)));
}

}  // namespace

// ---- InputScreenButton -----------------------------------------------------------------------

InputManager::Button* InputScreenButton::RecordFor(Type type) {
  InputManager::Record& r = InputManager::Get();
  switch (type) {
    case Type::Jump:
      return &r.Jump;
    case Type::Fire:
      return &r.Fire;
    case Type::Accelerate:
      return &r.Accelerate;
    case Type::Boost:
      return &r.Boost;
    case Type::Break:
      return &r.Break;
    case Type::Left:
      return &r.Left;
    case Type::Right:
      return &r.Right;
    case Type::Horn:
      return &r.Horn;
  }
  // A type outside the enum has no record; the handlers test for null and then only switch the
  // pictures.
  return nullptr;
}

// The type is read only here, so changing it later does not move the button to another record.
void InputScreenButton::Awake() {
  record_ = RecordFor(type);
  ShowState();
  SetShown(pressImage, false);
}

void InputScreenButton::ShowState() {
  SetShown(disabledImage, !intractable);
  SetShown(normalImage, intractable);
}

void InputScreenButton::OnPointerDown(Platform::PointerEventData& /*eventData*/) {
  if (!intractable)
    return;
  SetShown(pressImage, true);
  if (record_ != nullptr)
    record_->OnPointerDown();
}

// Not held back by intractable, unlike the press: a button disabled while held must still end its
// press in the record.
void InputScreenButton::OnPointerUp(Platform::PointerEventData& /*eventData*/) {
  SetShown(pressImage, false);
  if (record_ != nullptr)
    record_->OnPointerUp();
}

void InputScreenButton::LateUpdate() {
  // Polled every frame, so a change of intractable shows without a setter having to be called.
  ShowState();
  if (record_ != nullptr)
    record_->OnLateUpdate();
}

// ---- InputScreenJoystick ---------------------------------------------------------------------

void InputScreenJoystick::Awake() {
  InputManager::Record& r = InputManager::Get();
  record_ = hand == JoystickHand::Right ? &r.JoystickRight : &r.JoystickLeft;
  baseRect_ = RectOf(JoystickBase);
  stickRect_ = RectOf(Stick);
  // The initial position is where a release returns the stick. The intermediate one is the current
  // centre that deflection is measured from, and it can move during a press.
  if (stickRect_ != nullptr)
    initialStickPosition_ = intermediateStickPosition_ = stickRect_->anchoredPosition();
  if (baseRect_ != nullptr)
    initialBasePosition_ = baseRect_->anchoredPosition();
  // A range of zero or less makes every later value 0 instead of dividing by zero.
  oneOverMovementRange_ = MovementRange > 0.0f ? 1.0f / MovementRange : 0.0f;
  if (HideOnRelease)
    Hide(true);
}

void InputScreenJoystick::Hide(bool isHidden) {
  for (Platform::Image* image : {JoystickBase.get(), Stick.get()}) {
    if (image != nullptr)
      image->gameObject().SetActive(!isHidden);
  }
}

void InputScreenJoystick::TakeCamera(const Platform::PointerEventData& eventData) {
  if (Platform::Ref<Platform::Component> camera = eventData.pressEventCamera())
    eventCamera_ = camera;
}

void InputScreenJoystick::MoveTo(Platform::RectTransform& rect, glm::vec2 screen) {
  // The canvas the rectangle draws on maps the screen to its plane (with its camera, if any).
  auto world = Platform::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, screen);
  if (!world)
    return;
  TransformEx::SetWorldPosition(rect, *world);
}

void InputScreenJoystick::OnPointerDown(Platform::PointerEventData& eventData) {
  // When snapping, stick and base jump to the finger and that point becomes the centre, so the
  // press itself deflects nothing. Otherwise the press is handled as a first drag and deflects at
  // once.
  if (SnapsToFinger) {
    TakeCamera(eventData);
    if (stickRect_ != nullptr) {
      MoveTo(*stickRect_, eventData.position);
      intermediateStickPosition_ = stickRect_->anchoredPosition();
    }
    if (baseRect_ != nullptr)
      MoveTo(*baseRect_, eventData.position);
  } else {
    OnDrag(eventData);
  }
  if (record_ != nullptr)
    record_->OnPointerDown();
  // Shown only after the move, so the stick does not appear at its old place first.
  if (HideOnRelease)
    Hide(false);
}

void InputScreenJoystick::OnDrag(Platform::PointerEventData& eventData) {
  if (stickRect_ == nullptr || record_ == nullptr)
    return;
  TakeCamera(eventData);
  // The stick is put under the finger first, so that reading its anchored position back gives the
  // finger in the same units as MovementRange. The limits below then correct it.
  MoveTo(*stickRect_, eventData.position);
  glm::vec2 p = stickRect_->anchoredPosition();
  const glm::vec2 rest = intermediateStickPosition_;
  // A locked axis keeps the centre's coordinate, so it adds nothing to the length or to the value.
  if (!Moves(ControlMovementDirection::Horizontal))
    p.x = rest.x;
  if (!Moves(ControlMovementDirection::Vertical))
    p.y = rest.y;
  const glm::vec2 d = p - rest;
  const float length = glm::length(d);
  const bool inside = shape == Shape::Circle
                          ? length <= MovementRange
                          : std::fabs(d.x) <= MovementRange && std::fabs(d.y) <= MovementRange;
  if (!inside) {
    const glm::vec2 unit = length > 0.0f ? d / length : glm::vec2(0.0f);
    // The centre follows the finger by the overshoot: with a range of 50 and an offset of (80, 0),
    // centre and base move by 30 while the stick stays under the finger, 50 away.
    if (MoveBase && SnapsToFinger) {
      const glm::vec2 shift = unit * (length - MovementRange);
      intermediateStickPosition_ += shift;
      if (baseRect_ != nullptr)
        baseRect_->setAnchoredPosition(baseRect_->anchoredPosition() + shift);
    } else if (shape == Shape::Square) {
      // Each axis is cut on its own: with a range of 50, (80, 20) becomes (50, 20) and the value
      // (1, 0.4).
      if (std::fabs(d.x) > MovementRange)
        p.x = rest.x + std::copysign(MovementRange, d.x);
      if (std::fabs(d.y) > MovementRange)
        p.y = rest.y + std::copysign(MovementRange, d.y);
    } else {
      // The direction is kept and the length cut: with a range of 50, (80, 60) becomes (40, 30)
      // and the value (0.8, 0.6).
      p = rest + unit * MovementRange;
    }
  }
  stickRect_->setAnchoredPosition(p);
  // Measured from the member and not from rest, because the centre may have been shifted just
  // above.
  const glm::vec2 value = (p - intermediateStickPosition_) * oneOverMovementRange_;
  record_->horizontalValue = std::clamp(value.x, -1.0f, 1.0f);
  record_->verticalValue = std::clamp(value.y, -1.0f, 1.0f);
}

// Puts the pictures and the centre back but leaves the record's values alone; clearing them is up
// to LateUpdate.
void InputScreenJoystick::OnPointerUp(Platform::PointerEventData& /*eventData*/) {
  if (baseRect_ != nullptr)
    baseRect_->setAnchoredPosition(initialBasePosition_);
  if (stickRect_ != nullptr)
    stickRect_->setAnchoredPosition(initialStickPosition_);
  intermediateStickPosition_ = initialStickPosition_;
  if (record_ != nullptr)
    record_->OnPointerUp();
  if (HideOnRelease)
    Hide(true);
}

void InputScreenJoystick::LateUpdate() {
  if (record_ == nullptr)
    return;
  record_->OnLateUpdate();
  // The values last as long as any pointer flag is set, so a reader that sees isPointerUp still
  // gets the final deflection. A persistent stick keeps them after that too.
  if (!persistent && !record_->isPointerDown && !record_->isPointerHold && !record_->isPointerUp) {
    record_->horizontalValue = 0.0f;
    record_->verticalValue = 0.0f;
  }
}

// ---- InputScreenSteering ---------------------------------------------------------------------

glm::vec2 InputScreenSteering::LocalPoint(glm::vec2 screen) const {
  const Platform::RectTransform* rect = gameObject().rectTransform();
  // Falling back to the last point makes a failed conversion read as no movement, not as a jump in
  // angle.
  if (rect == nullptr)
    return lastPoint_;
  return Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen)
      .value_or(lastPoint_);
}

void InputScreenSteering::OnPointerDown(Platform::PointerEventData& eventData) {
  lastPoint_ = LocalPoint(eventData.position);
  InputManager::SteeringWheel& wheel = InputManager::Steering();
  wheel.OnPointerDown();
  // Both angles count from this press, so the turn of an earlier one does not carry over.
  wheel.relativeAngle = 0.0f;
  wheel.totalAngle = 0.0f;
}

void InputScreenSteering::OnDrag(Platform::PointerEventData& eventData) {
  const glm::vec2 p = LocalPoint(eventData.position);
  // Measured about the axis toward the viewer: a clockwise turn on the screen is positive.
  const float angle = -CounterClockwiseDegrees(lastPoint_, p);
  // The picture's angle has the opposite sign to the record's. Moving from (0, 10) to (10, 0)
  // about the local origin is a clockwise quarter: angle is +90 and currentAngle_ goes from 0 to
  // -90, if the maximum allows it.
  currentAngle_ = std::clamp(currentAngle_ - angle, -maxSteeringAngle, maxSteeringAngle);
  lastPoint_ = p;
  InputManager::SteeringWheel& wheel = InputManager::Steering();
  wheel.relativeAngle = angle;
  // Only the picture's angle is limited; the total goes on growing past maxSteeringAngle.
  wheel.totalAngle += angle;
}

void InputScreenSteering::OnPointerUp(Platform::PointerEventData& /*eventData*/) {
  // Sets only the target; Update then turns the picture back to the middle at steeringSpeed.
  currentAngle_ = 0.0f;
  InputManager::SteeringWheel& wheel = InputManager::Steering();
  wheel.OnPointerUp();
  wheel.relativeAngle = 0.0f;
  wheel.totalAngle = 0.0f;
}

void InputScreenSteering::Update() {
  const float step = Platform::Time::deltaTime() * steeringSpeed;
  // Moves toward the target by at most one step and never past it. At a speed of 200 and a frame
  // of 0.02 s the step is 4 degrees, so a gap of 10 shrinks to 6 and a gap of 3 closes exactly.
  steeringAngle_ += std::clamp(currentAngle_ - steeringAngle_, -step, step);
  if (Platform::RectTransform* picture = steeringTransform.get()) {
    glm::vec3 euler = picture->localEulerAngles();
    euler.z = steeringAngle_;
    picture->setLocalEulerAngles(euler);
  }
}

void InputScreenSteering::LateUpdate() {
  InputManager::Steering().OnLateUpdate();
}

// ---- UiPlayerControllerBase ------------------------------------------------------------------

void UiPlayerControllerBase::Awake() {
  rectTransform_ = gameObject().rectTransform();
}

void UiPlayerControllerBase::Change(State next) {
  // Stored before the event is raised, so the state is already the new one while handlers run.
  state_ = next;
  onStateChanged.SafeInvoke(next);
}

void UiPlayerControllerBase::Update() {
  eventData_ = EventSystemEx::GetEventData(Platform::EventSystem::current(), eventData_);
  // Only a hit on this very object counts; a child that takes the raycast reads as not over.
  const bool over = eventData_->pointerCurrentRaycast.gameObject.get() == &gameObject();
  if (!over || !Platform::Input::GetMouseButton(0)) {
    // Letting go and sliding off end the press alike, and the test makes Up be reported once
    // rather than every idle frame.
    if (state_ != State::Up)
      Change(State::Up);
    return;
  }
  glm::vec2 point = position_;
  if (rectTransform_ != nullptr) {
    point = Platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rectTransform_,
                                                                               eventData_->position)
                .value_or(position_);
  }
  // Holding updates position and delta without raising an event, so a listener that wants the
  // movement has to read it each frame.
  if (state_ == State::Hold) {
    delta_ = point - position_;
    position_ = point;
    return;
  }
  position_ = point;
  // The first pressed frame reports Down and the second Hold. delta_ is first written in the
  // third, so movement between the first two shows in position_ alone.
  Change(state_ == State::Up ? State::Down : State::Hold);
}

void RegisterInputComponents() {
  Platform::ComponentRegistry::Register<InputScreenButton>("Corvix.InputScreenButton");
  Platform::ComponentRegistry::Register<InputScreenJoystick>("Corvix.InputScreenJoystick");
  Platform::ComponentRegistry::Register<InputScreenSteering>("Corvix.InputScreenSteering");
  Platform::ComponentRegistry::Register<UiPlayerControllerBase>("Corvix.UiPlayerControllerBase");
}

}  // namespace Corvix
