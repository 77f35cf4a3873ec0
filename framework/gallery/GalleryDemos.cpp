/*
 * Works the gallery's demos without a person. GalleryFinger turns a clock into a phase of press or
 * rest, At maps that phase to a point on the control, and Send converts the point to the screen
 * and calls the control's pointer handlers. InputReadout only reads the shared input record, so it
 * shows real and scripted input alike, and BezierLineSwing turns a curve's end directions with a
 * clock of its own.
 */
#include "framework/gallery/GalleryDemos.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "framework/input/InputManager.h"
#include "platform/input/Input.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/scene/RectTransform.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"

namespace Corvix {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
enum Kind { kDown = 0, kDrag = 1, kUp = 2 };

}  // namespace

// ---- GalleryFinger ---------------------------------------------------------------------------

glm::vec2 GalleryFinger::At(float t) const {
  const float turn = period > 0.0f ? t / period : 0.0f;
  switch (path) {
    case Path::Circle: {
      // Out from the middle over the first quarter, then round.
      const float r = radius * std::fmin(1.0f, turn * 4.0f);
      // With a period of 3 s, t = 0.375 gives turn = 0.125: half the radius at 45 degrees. The
      // full radius is reached at 0.75 s.
      return {r * std::cos(kTau * turn), r * std::sin(kTau * turn)};
    }
    case Path::Arc: {
      // Swings 60 degrees to either side of straight up, so between 30 and 150 degrees. It starts
      // at the top, and a quarter of the period later it is at 150, on the left.
      const float angle = std::numbers::pi_v<float> / 2.0f +
                          std::numbers::pi_v<float> / 3.0f * std::sin(kTau * turn);
      return {radius * std::cos(angle), radius * std::sin(angle)};
    }
    case Path::Tap:
      break;
  }
  return {0.0f, 0.0f};
}

// Returns false when there is no control or it has no rectangle. Update stores that result for a
// press, so a failed press is tried again next frame instead of being followed by drags.
bool GalleryFinger::Send(int kind, glm::vec2 local) {
  Platform::GameObject* target = control.get();
  Platform::RectTransform* rect = target != nullptr ? target->rectTransform() : nullptr;
  if (rect == nullptr)
    return false;
  const glm::vec3 world = rect->TransformPoint(glm::vec3(local, 0.0f));
  const glm::vec2 screen =
      Platform::RectTransformUtility::WorldToScreenPoint(*rect, world).value_or(glm::vec2(world));
  // Movement since the last event sent, which is why data_.position is overwritten only
  // afterwards. A press has nothing to compare with and reports zero.
  data_.delta = kind == kDown ? glm::vec2(0.0f) : screen - data_.position;
  data_.position = screen;
  if (kind == kDown) {
    data_.pressPosition = screen;
    Platform::ExecuteEvents::ExecuteHierarchy<Platform::IPointerDownHandler>(
        target, [&](Platform::IPointerDownHandler& h) { h.OnPointerDown(data_); });
  } else if (kind == kDrag) {
    Platform::ExecuteEvents::ExecuteHierarchy<Platform::IDragHandler>(
        target, [&](Platform::IDragHandler& h) { h.OnDrag(data_); });
  } else {
    Platform::ExecuteEvents::ExecuteHierarchy<Platform::IPointerUpHandler>(
        target, [&](Platform::IPointerUpHandler& h) { h.OnPointerUp(data_); });
  }
  return true;
}

void GalleryFinger::Update() {
  // The clock stands still while a touch lasts, so the cycle later goes on from the same phase,
  // beginning with a new press if that phase is a pressing one.
  if (Platform::Input::touchCount() > 0) {
    // A person is at the screen: let go and wait.
    if (pressing_)
      Send(kUp, At(0.0f));
    pressing_ = false;
    return;
  }
  clock_ += Platform::Time::deltaTime();
  const float cycle = period + rest;
  // With a period of 3 and a rest of 0.5, a clock of 7.2 gives t = 0.2, which is pressing, and 3.2
  // stays 3.2, which is resting.
  const float t = cycle > 0.0f ? std::fmod(clock_, cycle) : 0.0f;
  if (t < period) {
    // The press is made at the start of the path whatever t is; drags follow from the next frame
    // on, so the control sees a press before it sees movement.
    if (!pressing_)
      pressing_ = Send(kDown, At(0.0f));
    else
      Send(kDrag, At(t));
  } else if (pressing_) {
    // Reached once per cycle, in the first frame of the rest. The release is sent at the end of
    // the path rather than at the last dragged point.
    Send(kUp, At(period));
    pressing_ = false;
  }
}

void GalleryFinger::OnDisable() {
  // Update no longer runs once disabled, so without this release the control would stay pressed.
  if (pressing_)
    Send(kUp, At(0.0f));
  pressing_ = false;
}

// ---- InputReadout ----------------------------------------------------------------------------

void InputReadout::LateUpdate() {
  Platform::Text* text = target.get();
  if (text == nullptr)
    return;
  InputManager::Record& r = InputManager::Get();
  char line[96];
  const auto button = [&line](const char* name, const InputManager::Button& b) {
    // Release is tested first, then hold, then press, so if several flags are set at once the
    // later phase is the one shown.
    const char* state = b.isPointerUp     ? "up"
                        : b.isPointerHold ? "held"
                        : b.isPointerDown ? "down"
                                          : "-";
    std::snprintf(line, sizeof line, "%s %s %.1f s", name, state, static_cast<double>(b.pressTime));
  };
  switch (record) {
    case Record::JoystickLeft:
    case Record::JoystickRight: {
      const InputManager::Joystick& j =
          record == Record::JoystickLeft ? r.JoystickLeft : r.JoystickRight;
      std::snprintf(line, sizeof line, "x %+.2f   y %+.2f", static_cast<double>(j.horizontalValue),
                    static_cast<double>(j.verticalValue));
      break;
    }
    case Record::Steering:
      std::snprintf(line, sizeof line, "turn %+.0f   total %+.0f",
                    static_cast<double>(r.Steering.relativeAngle),
                    static_cast<double>(r.Steering.totalAngle));
      break;
    case Record::Jump:
      button("Jump", r.Jump);
      break;
    case Record::Fire:
      button("Fire", r.Fire);
      break;
    case Record::Boost:
      button("Boost", r.Boost);
      break;
    // Reached by a record value outside the enum, and keeps the buffer from being read unwritten.
    default:
      std::snprintf(line, sizeof line, "-");
      break;
  }
  // An unchanged line is not set again, which spares the text an update in each idle frame.
  if (text->text != line)
    text->SetText(line);
}

// ---- BezierLineSwing -------------------------------------------------------------------------

void BezierLineSwing::Update() {
  BezierLine* bezier = line.get();
  if (bezier == nullptr)
    return;
  clock_ += Platform::Time::deltaTime();
  // The two directions mirror each other in x: at a = 0 they point right and left, a quarter
  // period later both point up. A period of zero or less holds them at a = 0.
  const float a = period > 0.0f ? kTau * clock_ / period : 0.0f;
  bezier->SetStartDirection(glm::vec3(std::cos(a), std::sin(a), 0.0f) * length);
  bezier->SetEndDirection(glm::vec3(-std::cos(a), std::sin(a), 0.0f) * length);
}

// The strings repeat what each class returns from TypeName; change both together.
void RegisterGalleryComponents() {
  Platform::ComponentRegistry::Register<GalleryFinger>("Corvix.GalleryFinger");
  Platform::ComponentRegistry::Register<InputReadout>("Corvix.InputReadout");
  Platform::ComponentRegistry::Register<BezierLineSwing>("Corvix.BezierLineSwing");
}

}  // namespace Corvix
