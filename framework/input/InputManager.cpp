/*
 * Turns pointer presses and releases into flags and held time: a press shows as down at once, the
 * end-of-frame step makes it a hold, and a release clears both.
 */
#include "framework/input/InputManager.h"

#include "platform/engine/Engine.h"
#include "platform/time/Time.h"

namespace Corvix {

InputManager::Record& InputManager::Get() {
  return Platform::EngineState<Record>();
}

void InputManager::Button::OnPointerDown() {
  isPointerUp = false;
  isPointerDown = true;
}

void InputManager::Button::OnPointerUp() {
  pressTime = 0.0f;
  isPointerUp = true;
  isPointerDown = false;
  isPointerHold = false;
}

void InputManager::Button::OnLateUpdate() {
  if (isPointerDown) {
    isPointerHold = true;
    pressTime += Platform::Time::deltaTime();
  }
  isPointerUp = false;
}

}  // namespace Corvix
