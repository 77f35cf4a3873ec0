/*
 * Presses, drags and releases a made-up pointer over on-screen controls and checks what they write
 * into the shared InputManager records, along with their pictures. Positions are given in canvas
 * units from the middle of the screen; Screen() turns them into pixels, and Down, Move and Up each
 * inject one event and run the frame that handles it. The controls are the writers and the records
 * are what game code reads, so most checks look at both sides. The records outlive a single
 * control, which is why the last test makes sure that a new engine starts with clean ones.
 */
#include "framework/input/InputControls.h"

#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "framework/input/InputManager.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Image.h"

namespace {

using Corvix::InputManager;
using Corvix::InputScreenButton;
using Corvix::InputScreenJoystick;
using Corvix::InputScreenSteering;
using Corvix::UiPlayerControllerBase;
using Platform::GameObject;
using Platform::Input;

/// The fixture's canvas is 1080×1920 units on a 540×960 screen: a unit is half a pixel.
constexpr float kPixelsPerUnit = 0.5f;
// Half of 540 × 960, the pixel that canvas position (0, 0) falls on.
const glm::vec2 kCentre{270.0f, 480.0f};

// For example (200, 0) units become (270 + 100, 480) = (370, 480) pixels. Positive y points up.
glm::vec2 Screen(glm::vec2 units) {
  return kCentre + units * kPixelsPerUnit;
}

class InputControlsTest : public KelTest::UiFixture {
 protected:
  /// A UI element of `size` units in the middle of the canvas, with an image to be hit.
  GameObject& Element(const char* name, glm::vec2 size, Platform::Transform* parent = nullptr) {
    // Without a parent the element goes straight under the canvas.
    GameObject& object = GameObject::CreateUI(name, parent ? parent : &canvas().transform());
    object.rectTransform()->sizeDelta = size;
    object.AddComponent<Platform::Image>();
    return object;
  }
  void Down(glm::vec2 units) {
    Input::InjectPointerDown(0, Screen(units));
    Frame();
  }
  void Move(glm::vec2 units) {
    Input::InjectPointerMove(0, Screen(units));
    Frame();
  }
  void Up(glm::vec2 units) {
    Input::InjectPointerUp(0, Screen(units));
    Frame();
  }
};

TEST_F(InputControlsTest, AScreenButtonRecordsPressHoldAndRelease) {
  GameObject& object = Element("fire", {300, 300});
  GameObject& pressed = GameObject::CreateUI("pressed", &object.transform());
  GameObject& normal = GameObject::CreateUI("normal", &object.transform());
  GameObject& disabled = GameObject::CreateUI("disabled", &object.transform());
  // The object stays inactive while the button gets its type and pictures, so that switching it on
  // already finds them. The checks right after SetActive(true) run without a frame in between.
  object.SetActive(false);
  auto& button = object.AddComponent<InputScreenButton>();
  button.type = InputScreenButton::Type::Fire;
  button.pressImage = &pressed;
  button.normalImage = &normal;
  button.disabledImage = &disabled;
  object.SetActive(true);
  EXPECT_FALSE(pressed.activeSelf());
  EXPECT_TRUE(normal.activeSelf());
  EXPECT_FALSE(disabled.activeSelf());
  ASSERT_EQ(button.record(), &InputManager::Get().Fire);

  const InputManager::Button& fire = InputManager::Get().Fire;
  Frame();  // the engine's first frame has no length
  // Injected directly and not through Down(), which would run a frame of its own: the loop below
  // has to see the first frame of the press as well.
  Input::InjectPointerDown(0, kCentre);
  const float dt = Platform::Time::deltaTime() > 0.0f ? Platform::Time::deltaTime() : 1.0f / 60;
  struct Seen {
    bool down, hold, up;
    float time;
  };
  std::vector<Seen> seen;
  // The record is copied after each frame, because `fire` is a reference that shows only the
  // latest state. The press time grows by one frame length each round, the first frame included.
  for (int i = 0; i < 3; ++i) {
    Frame();
    seen.push_back({fire.isPointerDown, fire.isPointerHold, fire.isPointerUp, fire.pressTime});
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(seen[i].down) << i;
    EXPECT_TRUE(seen[i].hold) << "held from the end of the first frame";
    EXPECT_FALSE(seen[i].up);
    EXPECT_NEAR(seen[i].time, dt * static_cast<float>(i + 1), 1e-5f);
  }
  EXPECT_TRUE(pressed.activeSelf());
  EXPECT_FALSE(InputManager::Get().Jump.isPointerDown) << "only its own record";

  // Up is read by components in the frame of the release; the late step ends it.
  bool upDuringFrame = false;
  // Reads the record during the frame, as game code would. By the time Up() returns the flag is
  // already cleared, so a check from outside would miss it. Both pointers must be set before the
  // next frame, since Update() uses them unchecked.
  struct Watch : Platform::Component {
    bool* up = nullptr;
    const InputManager::Button* record = nullptr;
    void Update() override {
      if (record->isPointerUp)
        *up = true;
    }
  };
  auto& watch = GameObject::Create("watch").AddComponent<Watch>();
  watch.up = &upDuringFrame;
  watch.record = &fire;
  Up({0, 0});
  EXPECT_TRUE(upDuringFrame);
  EXPECT_FALSE(fire.isPointerDown);
  EXPECT_FALSE(fire.isPointerHold);
  EXPECT_FALSE(fire.isPointerUp) << "up for one frame only";
  EXPECT_EQ(fire.pressTime, 0.0f);
  EXPECT_FALSE(pressed.activeSelf());

  // Switched off: its press is ignored and the pictures say so.
  button.intractable = false;
  // The pictures follow the changed flag in the next frame.
  Frame();
  EXPECT_TRUE(disabled.activeSelf());
  EXPECT_FALSE(normal.activeSelf());
  Down({0, 0});
  EXPECT_FALSE(fire.isPointerDown);
  EXPECT_FALSE(pressed.activeSelf());
  // Lets go of the pointer, so that the test does not end with it held down.
  Up({0, 0});
}

class JoystickTest : public InputControlsTest {
 protected:
  // Returns the joystick on an inactive object, so that a test can set its options before the
  // control wakes; the caller has to switch the object on. The area of 800 × 800 is far larger
  // than the stick's travel, so the fingers used below all stay inside it.
  InputScreenJoystick& Make() {
    GameObject& object = Element("joystick", {800, 800});
    object.SetActive(false);
    GameObject& base = Element("base", {200, 200}, &object.transform());
    GameObject& stick = Element("stick", {100, 100}, &object.transform());
    auto& joystick = object.AddComponent<InputScreenJoystick>();
    joystick.JoystickBase = base.GetComponent<Platform::Image>();
    joystick.Stick = stick.GetComponent<Platform::Image>();
    return joystick;
  }
  // Position in canvas units relative to the anchor, with the rest point at (0, 0).
  static glm::vec2 At(const Platform::Ref<Platform::Image>& image) {
    return image->gameObject().rectTransform()->anchoredPosition();
  }
};

TEST_F(JoystickTest, StickAxesFollowTheFingerWithinTheRange) {
  using Shape = InputScreenJoystick::Shape;
  using Axis = InputScreenJoystick::ControlMovementDirection;
  // `finger` is where the drag ends; the other values are what the stick, the base and the record
  // must show there.
  struct Case {
    const char* name;
    Shape shape;
    bool moveBase;
    Axis axis;
    glm::vec2 finger;
    glm::vec2 stick, base;
    float horizontal, vertical;
  };
  // The numbers rest on a range of 50 units. On a circle the offset is shortened as a whole: (60,
  // 80) is 100 long and becomes (30, 40), or 0.6 and 0.8. On a square each axis is cut by itself:
  // (80, -20) becomes (50, -20), or 1 and -0.4. A base that follows takes up the excess, so a
  // finger at 100 pulls it to 50 while the value stays at 1.
  const Case cases[] = {
      {"inside", Shape::Circle, false, Axis::Both, {30, 40}, {30, 40}, {0, 0}, 0.6f, 0.8f},
      {"base follows", Shape::Circle, true, Axis::Both, {100, 0}, {100, 0}, {50, 0}, 1.0f, 0},
      {"circle edge", Shape::Circle, false, Axis::Both, {60, 80}, {30, 40}, {0, 0}, 0.6f, 0.8f},
      {"square edge", Shape::Square, false, Axis::Both, {80, -20}, {50, -20}, {0, 0}, 1.0f, -0.4f},
      {"square corner", Shape::Square, false, Axis::Both, {70, 70}, {50, 50}, {0, 0}, 1.0f, 1.0f},
      {"horizontal only",
       Shape::Circle,
       false,
       Axis::Horizontal,
       {30, 40},
       {30, 0},
       {0, 0},
       0.6f,
       0},
      {"vertical only", Shape::Circle, false, Axis::Vertical, {0, -40}, {0, -40}, {0, 0}, 0, -0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputScreenJoystick& joystick = Make();
    joystick.shape = c.shape;
    joystick.MoveBase = c.moveBase;
    joystick.JoystickMoveAxis = c.axis;
    joystick.gameObject().SetActive(true);
    const InputManager::Joystick& record = InputManager::Get().JoystickLeft;
    ASSERT_EQ(joystick.record(), &record);

    Down({0, 0});  // snaps to the finger: the middle
    EXPECT_TRUE(record.isPointerDown);
    // A stop halfway, which must leave no trace in the end result. In the case where the base
    // follows, the finger is at 50 here, still within range, and the base moves with the second
    // step only.
    Move(c.finger * 0.5f);
    Move(c.finger);
    EXPECT_NEAR(At(joystick.Stick).x, c.stick.x, 0.05f);
    EXPECT_NEAR(At(joystick.Stick).y, c.stick.y, 0.05f);
    EXPECT_NEAR(At(joystick.JoystickBase).x, c.base.x, 0.05f);
    EXPECT_NEAR(At(joystick.JoystickBase).y, c.base.y, 0.05f);
    EXPECT_NEAR(record.horizontalValue, c.horizontal, 1e-3f);
    EXPECT_NEAR(record.verticalValue, c.vertical, 1e-3f);

    Up(c.finger);
    EXPECT_EQ(At(joystick.Stick), glm::vec2(0.0f));
    EXPECT_EQ(At(joystick.JoystickBase), glm::vec2(0.0f));
    EXPECT_EQ(record.horizontalValue, 0.0f) << "not persistent";
    EXPECT_EQ(record.verticalValue, 0.0f);
    // The next round builds a new joystick in the same place that writes to the same record, so
    // this one has to be gone by then.
    GameObject* gone = &joystick.gameObject();
    Platform::DestroyImmediate(gone);
  }
}

TEST_F(JoystickTest, APersistentRightHandStickKeepsItsValuesAndHides) {
  InputScreenJoystick& joystick = Make();
  joystick.hand = InputScreenJoystick::JoystickHand::Right;
  joystick.persistent = true;
  joystick.HideOnRelease = true;
  joystick.SnapsToFinger = false;
  joystick.gameObject().SetActive(true);
  EXPECT_FALSE(joystick.Stick->gameObject().activeSelf()) << "shown only while pressed";
  const InputManager::Joystick& record = InputManager::Get().JoystickRight;
  ASSERT_EQ(joystick.record(), &record);

  Down({-20, 0});  // no snapping: the press is a drag from the rest point
  EXPECT_TRUE(joystick.Stick->gameObject().activeSelf());
  Move({-30, 10});
  Move({-40, 0});
  // Measured from the rest point: -40 / 50 = -0.8. Counted from the press at -20 it would be only
  // -0.4.
  EXPECT_NEAR(record.horizontalValue, -0.8f, 1e-3f);
  Up({-40, 0});
  // Two further frames, to show that the value is kept and not just cleared late.
  Frame(2);
  EXPECT_NEAR(record.horizontalValue, -0.8f, 1e-3f) << "kept after release";
  EXPECT_FALSE(joystick.Stick->gameObject().activeSelf());
  EXPECT_EQ(InputManager::Get().JoystickLeft.horizontalValue, 0.0f);
}

// Three angles have to be told apart. The record holds what the finger did, the wheel's current
// angle is that movement cut off at the limit, and the steering angle is what the picture shows as
// it turns slowly after the current angle. Clockwise counts as positive in the record and as
// negative on the wheel.
TEST_F(InputControlsTest, TheWheelTurnsWithTheFingerUpToItsLimitAndBack) {
  GameObject& object = Element("wheel", {600, 600});
  GameObject& picture = Element("picture", {500, 500}, &object.transform());
  auto& wheel = object.AddComponent<InputScreenSteering>();
  wheel.steeringTransform = picture.rectTransform();
  const InputManager::SteeringWheel& record = InputManager::Get().Steering;

  // Starts to the right of the hub, at angle 0 and 200 units out.
  Down({200, 0});
  EXPECT_TRUE(record.isPointerDown);
  // A quarter turn clockwise on the screen, in three steps of 30 degrees.
  const float kDeg = 3.14159265f / 180.0f;
  for (float degrees : {30.0f, 60.0f, 90.0f})
    Move({200 * std::cos(degrees * kDeg), -200 * std::sin(degrees * kDeg)});
  // Only the last step, from 60 to 90 degrees, while the total adds up all three.
  EXPECT_NEAR(record.relativeAngle, 30.0f, 0.1f);
  EXPECT_NEAR(record.totalAngle, 90.0f, 0.1f);
  // The wheel stops at 70 degrees, although the finger's total goes on to 90.
  EXPECT_NEAR(wheel.currentAngle(), -70.0f, 1e-3f) << "stops at the limit";
  StepSeconds(1.0);
  // 10 degrees for this second, and about 0.5 for the three frames in which the finger moved.
  EXPECT_NEAR(wheel.steeringAngle(), -10.5f, 0.6f) << "the picture turns 10 degrees a second";
  EXPECT_NEAR(picture.transform().localEulerAngles().z, wheel.steeringAngle(), 0.01f);

  // Back the other way: counter-clockwise turns the wheel up again.
  Move({200, 0});
  EXPECT_NEAR(record.relativeAngle, -90.0f, 0.1f);
  // Counted from the limit and not from the finger's total: -70 + 90 = 20. The 20 degrees turned
  // beyond the limit are not owed back.
  EXPECT_NEAR(wheel.currentAngle(), 20.0f, 1e-3f);

  Up({200, 0});
  // The target returns to 0 at once, while the picture needs time to get there.
  EXPECT_EQ(wheel.currentAngle(), 0.0f);
  EXPECT_EQ(record.totalAngle, 0.0f);
  EXPECT_FALSE(record.isPointerDown);
  // Kept because the expected change depends on its sign: half a second brings the picture 5
  // degrees nearer to 0 from either side.
  const float turned = wheel.steeringAngle();
  StepSeconds(0.5);
  EXPECT_NEAR(wheel.steeringAngle(), turned + (turned < 0 ? 5.0f : -5.0f), 0.6f);
}

TEST_F(InputControlsTest, AControllerReportsDownThenHoldThenUp) {
  GameObject& object = Element("pad", {400, 400});
  auto& pad = object.AddComponent<UiPlayerControllerBase>();
  std::vector<UiPlayerControllerBase::State> changes;
  // Collects the changes in order, so the comparison below also shows that a state is reported
  // once when it is entered and not again on each frame it lasts.
  pad.onStateChanged.Subscribe([&](UiPlayerControllerBase::State s) { changes.push_back(s); });
  using State = UiPlayerControllerBase::State;

  Down({20, 40});
  EXPECT_EQ(pad.state(), State::Down);
  EXPECT_NEAR(pad.position().x, 20.0f, 0.5f);
  EXPECT_NEAR(pad.position().y, 40.0f, 0.5f);
  // A second frame without any movement is enough to turn Down into Hold.
  Frame();
  EXPECT_EQ(pad.state(), State::Hold);
  Move({60, 40});
  // The step of the last move, 60 - 20 = 40.
  EXPECT_NEAR(pad.delta().x, 40.0f, 0.5f);
  EXPECT_NEAR(pad.position().x, 60.0f, 0.5f);
  Up({60, 40});
  Frame();
  EXPECT_EQ(pad.state(), State::Up);
  EXPECT_EQ(changes, (std::vector<State>{State::Down, State::Hold, State::Up}));

  // A press beside it changes nothing.
  Down({400, 0});
  // The pad reaches 200 units to each side, so a press at 400 misses it but is still on the
  // canvas, which is 540 wide from the middle.
  Frame();
  Up({400, 0});
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(InputControlsTest, EveryEngineStartsWithTheControlsReleased) {
  // The records are written by hand, with no control on the canvas that could reset them, so only
  // the restart can have cleared them. Get() is called anew afterwards instead of holding a
  // reference across the restart.
  InputManager::Get().Boost.OnPointerDown();
  InputManager::Get().JoystickLeft.horizontalValue = 0.5f;
  RestartUi(DefaultOptions());
  EXPECT_FALSE(InputManager::Get().Boost.isPointerDown);
  EXPECT_EQ(InputManager::Get().JoystickLeft.horizontalValue, 0.0f);
}

}  // namespace
