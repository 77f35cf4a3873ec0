// The on-screen controls for touch screens: a button, a joystick and a steering wheel that turn
// the UI's pointer events into the InputManager's records, which game code polls. What the game
// does with them, and where a screen places them, is the screen's business.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "framework/input/InputManager.h"
#include "platform/events/Event.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"

namespace Corvix {

/// A button that writes the record of its kind; its pictures show the disabled, normal and
/// pressed looks.
class InputScreenButton : public Platform::Component,
                          public Platform::IPointerDownHandler,
                          public Platform::IPointerUpHandler {
 public:
  enum class Type {
    Jump = 0,
    Fire = 1,
    Accelerate = 2,
    Boost = 3,
    Break = 4,
    Left = 5,
    Right = 6,
    Horn = 7
  };

  bool intractable = true;
  Type type = Type::Jump;
  Platform::Ref<Platform::GameObject> disabledImage;
  Platform::Ref<Platform::GameObject> normalImage;
  Platform::Ref<Platform::GameObject> pressImage;
  KEL_FIELDS(intractable, type, disabledImage, normalImage, pressImage)

  std::string TypeName() const override { return "Corvix.InputScreenButton"; }
  /// Before ordinary components, so they read this frame's press.
  int ExecutionOrder() const override { return -100; }

  /// The record of `type`; none for a value outside the kinds.
  static InputManager::Button* RecordFor(Type type);
  InputManager::Button* record() const { return record_; }

  void OnPointerDown(Platform::PointerEventData& eventData) override;
  void OnPointerUp(Platform::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void ShowState();
  InputManager::Button* record_ = nullptr;
};

/// A stick on a base: dragging it within `MovementRange` of its rest point gives axis values
/// from −1 to 1.
class InputScreenJoystick : public Platform::Component,
                            public Platform::IPointerDownHandler,
                            public Platform::IPointerUpHandler,
                            public Platform::IDragHandler {
 public:
  enum class JoystickHand { Left = 0, Right = 1 };
  enum class Shape { Circle = 0, Square = 1 };
  /// Flags.
  enum class ControlMovementDirection { Horizontal = 1, Vertical = 2, Both = 3 };

  JoystickHand hand = JoystickHand::Left;
  /// Stick travel in UI units.
  float MovementRange = 50.0f;
  Shape shape = Shape::Circle;
  bool HideOnRelease = false;
  /// The base follows a finger dragged beyond the range.
  bool MoveBase = true;
  /// The joystick jumps to where a press begins.
  bool SnapsToFinger = true;
  /// Keeps the last values after release.
  bool persistent = false;
  ControlMovementDirection JoystickMoveAxis = ControlMovementDirection::Both;
  Platform::Ref<Platform::Image> JoystickBase;
  Platform::Ref<Platform::Image> Stick;
  KEL_FIELDS(hand, MovementRange, shape, HideOnRelease, MoveBase, SnapsToFinger, persistent,
             JoystickMoveAxis, JoystickBase, Stick)

  std::string TypeName() const override { return "Corvix.InputScreenJoystick"; }

  InputManager::Joystick* record() const { return record_; }
  /// The camera of the last press.
  const Platform::Ref<Platform::Component>& CurrentEventCamera() const { return eventCamera_; }
  /// The base's and the stick's objects off (true) or on.
  void Hide(bool isHidden);

  void OnDrag(Platform::PointerEventData& eventData) override;
  void OnPointerUp(Platform::PointerEventData& eventData) override;
  void OnPointerDown(Platform::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  bool Moves(ControlMovementDirection axis) const {
    return (static_cast<int>(JoystickMoveAxis) & static_cast<int>(axis)) != 0;
  }
  void TakeCamera(const Platform::PointerEventData& eventData);
  /// Puts `rect` where the pointer is, in its own plane.
  static void MoveTo(Platform::RectTransform& rect, glm::vec2 screen);

  InputManager::Joystick* record_ = nullptr;
  Platform::RectTransform* baseRect_ = nullptr;
  Platform::RectTransform* stickRect_ = nullptr;
  glm::vec2 initialStickPosition_{0.0f};
  glm::vec2 intermediateStickPosition_{0.0f};
  glm::vec2 initialBasePosition_{0.0f};
  float oneOverMovementRange_ = 0.02f;
  Platform::Ref<Platform::Component> eventCamera_;
};

/// A wheel turned by dragging around its centre: the record gets the degrees of each drag and
/// since the press, and the picture turns toward the wheel's angle at a steady speed.
class InputScreenSteering : public Platform::Component,
                            public Platform::IPointerDownHandler,
                            public Platform::IPointerUpHandler,
                            public Platform::IDragHandler {
 public:
  Platform::Ref<Platform::RectTransform> steeringTransform;
  /// Degrees per second the picture turns toward the wheel angle.
  float steeringSpeed = 10.0f;
  float maxSteeringAngle = 70.0f;
  KEL_FIELDS(steeringTransform, steeringSpeed, maxSteeringAngle)

  std::string TypeName() const override { return "Corvix.InputScreenSteering"; }

  /// The wheel's angle, and the angle its picture shows.
  float currentAngle() const { return currentAngle_; }
  float steeringAngle() const { return steeringAngle_; }

  void OnPointerDown(Platform::PointerEventData& eventData) override;
  void OnPointerUp(Platform::PointerEventData& eventData) override;
  void OnDrag(Platform::PointerEventData& eventData) override;

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  glm::vec2 LocalPoint(glm::vec2 screen) const;

  glm::vec2 lastPoint_{0.0f};
  float currentAngle_ = 0.0f;
  float steeringAngle_ = 0.0f;
};

/// Presses on its own rectangle as Up, Down (the first frame) and Hold (later frames), with the
/// pointer's position in the rectangle and its movement since the last frame.
class UiPlayerControllerBase : public Platform::Component {
 public:
  enum class State { Up = 0, Down = 1, Hold = 2 };
  Platform::Event<State> onStateChanged;

  std::string TypeName() const override { return "Corvix.UiPlayerControllerBase"; }

  State state() const { return state_; }
  glm::vec2 position() const { return position_; }
  glm::vec2 delta() const { return delta_; }

 protected:
  void Awake() override;
  void Update() override;

  Platform::RectTransform* rectTransform_ = nullptr;
  State state_ = State::Up;
  glm::vec2 position_{0.0f};
  glm::vec2 delta_{0.0f};

 private:
  void Change(State next);
  std::shared_ptr<Platform::PointerEventData> eventData_;
};

void RegisterInputComponents();

}  // namespace Corvix
