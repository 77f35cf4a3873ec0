// One input event as the loop applies it: what the window (or a scripted driver) queued, in the
// engine's own terms (pointer ids, key codes, bottom-left pixels). Recording and playing back
// input deals in these, so a run recorded in a window plays the same without one.
#pragma once

#include <string>

#include <glm/glm.hpp>

namespace Platform {

enum class InputEventKind {
  PointerDown,
  PointerMove,
  PointerUp,
  PointerCancel,
  ButtonDown,
  ButtonUp,
  KeyDown,
  KeyUp,
  Text,
  Scroll,
  FocusLost
};

struct InputEvent {
  InputEventKind kind = InputEventKind::PointerDown;
  /// Pointer id, mouse button (1 right, 2 middle) or key value.
  int id = 0;
  /// Pointer position in bottom-left pixels, or the scroll delta.
  glm::vec2 position{0.0f};
  /// Typed text, UTF-8.
  std::string text;

  bool operator==(const InputEvent&) const = default;
};

}  // namespace Platform
