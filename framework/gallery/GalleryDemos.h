// What makes the gallery's demos move by themselves: a scripted finger that works an
// on-screen control through its own pointer handlers, a readout of the input record, and a
// swing for a Bezier line. Only the gallery's demos use them.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "framework/splines/Bezier.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/serialize/Fields.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace Corvix {

/// Presses `control`, drags over it along a path and lets go, again and again. It stands back
/// while a real finger or the mouse is down, so a person can try the control too.
class GalleryFinger : public Platform::Component {
 public:
  /// Circle: round the middle at `radius`; Arc: to and fro along the arc of `radius` above the
  /// middle; Tap: pressed and released in place.
  enum class Path { Circle = 0, Arc = 1, Tap = 2 };
  Platform::Ref<Platform::GameObject> control;
  Path path = Path::Circle;
  /// Canvas units from the control's middle.
  float radius = 60.0f;
  /// Seconds of one press, and of the rest after it.
  float period = 3.0f;
  float rest = 0.5f;
  KEL_FIELDS(control, path, radius, period, rest)

  std::string TypeName() const override { return "Corvix.GalleryFinger"; }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  /// The finger's place at `t` seconds into a press, in the control's local units.
  glm::vec2 At(float t) const;
  bool Send(int kind, glm::vec2 local);

  float clock_ = 0.0f;
  bool pressing_ = false;
  Platform::PointerEventData data_;
};

/// Writes an input record's values into its text every frame.
class InputReadout : public Platform::Component {
 public:
  enum class Record {
    JoystickLeft = 0,
    JoystickRight = 1,
    Steering = 2,
    Jump = 3,
    Fire = 4,
    Boost = 5
  };
  Platform::Ref<Platform::Text> target;
  Record record = Record::JoystickLeft;
  KEL_FIELDS(target, record)

  std::string TypeName() const override { return "Corvix.InputReadout"; }

 protected:
  void LateUpdate() override;
  /// After the controls' late steps, so a release shows for its frame.
  int ExecutionOrder() const override { return 100; }
};

/// Swings a Bezier line's end directions round, redrawing it through its setters.
class BezierLineSwing : public Platform::Component {
 public:
  Platform::Ref<BezierLine> line;
  /// Length of the directions, and seconds of one swing.
  float length = 1.0f;
  float period = 2.0f;
  KEL_FIELDS(line, length, period)

  std::string TypeName() const override { return "Corvix.BezierLineSwing"; }

 protected:
  void Update() override;

 private:
  float clock_ = 0.0f;
};

void RegisterGalleryComponents();

}  // namespace Corvix
