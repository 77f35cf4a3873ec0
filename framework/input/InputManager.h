// The state of the on-screen controls, one record per control, which game code polls each
// frame. The controls (InputScreenButton, InputScreenJoystick, InputScreenSteering) write it;
// the record lives with the engine, so a new engine starts with every control released.
#pragma once

namespace Corvix {

class InputManager {
 public:
  /// A press that reads down from its first frame, held from the end of it, up for one frame.
  struct Button {
    /// Seconds held, game time.
    float pressTime = 0.0f;
    bool isPointerDown = false;
    /// Pressed for at least one completed frame.
    bool isPointerHold = false;
    /// Released this frame.
    bool isPointerUp = false;

    void OnPointerDown();
    void OnPointerUp();
    /// Once after every frame: a press becomes a hold and counts its time; a release ends.
    void OnLateUpdate();
  };

  struct Joystick : Button {
    /// From −1 to 1.
    float verticalValue = 0.0f;
    float horizontalValue = 0.0f;
  };

  struct SteeringWheel : Button {
    /// Degrees turned by the last drag event.
    float relativeAngle = 0.0f;
    /// Degrees turned since the press.
    float totalAngle = 0.0f;
  };

  struct Record {
    SteeringWheel Steering;
    Joystick JoystickLeft;
    Joystick JoystickRight;
    Button Jump, Fire, Accelerate, Boost, Break, Left, Right, Horn;
  };

  /// This engine's record, made on first use.
  static Record& Get();
  static SteeringWheel& Steering() { return Get().Steering; }
  static Joystick& JoystickLeft() { return Get().JoystickLeft; }
  static Joystick& JoystickRight() { return Get().JoystickRight; }
};

}  // namespace Corvix
