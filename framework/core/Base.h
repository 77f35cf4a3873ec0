// The component base of screens and many widgets: its UI rectangles, visibility as the
// object's own active flag, delayed calls that die with the component, and self-destruction.
#pragma once

#include <functional>

#include "platform/routines/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"

namespace Corvix {

class Base : public Platform::Component {
 public:
  /// The object's UI rectangle, or none when it is not a UI element.
  Platform::RectTransform* rectTransform() const { return gameObject().rectTransform(); }
  /// The parent's UI rectangle, or none.
  Platform::RectTransform* parentRectTransform() const {
    Platform::Transform* parent = transform().parent();
    return parent ? parent->gameObject().rectTransform() : nullptr;
  }

  /// The object's own active flag; screens override to animate in and out.
  virtual bool Visible() const { return gameObject().activeSelf(); }
  virtual void SetVisible(bool visible) { gameObject().SetActive(visible); }

  /// Runs `callback` after `seconds` of game time, as a routine of this component (so never
  /// once it is destroyed or its object deactivated); 0.001 s or less runs it now. The handle
  /// stops it; it is empty when the call ran at once or could not be scheduled.
  Platform::RoutineHandle DelayCall(float seconds, std::function<void()> callback);

  /// Destroys the whole object after `delay` seconds (at the end of this frame for 0).
  void DestroyObject(float delay = 0.0f);
  /// Destroys only this component after `delay` seconds.
  void DestroyScript(float delay = 0.0f);
};

}  // namespace Corvix
