// Pointer data for the mouse or the first touch, with what the UI has under it.
#pragma once

#include <memory>

namespace Platform {
class EventSystem;
struct PointerEventData;
}  // namespace Platform

namespace Corvix {

class EventSystemEx {
 public:
  /// Reuses `cached` (reset) or makes new data: the pointer position (−1, −1 and no movement
  /// while the cursor is locked), movement since the last call, scroll, the primary button, and
  /// the first UI hit that has an object (empty when none).
  static std::shared_ptr<Platform::PointerEventData> GetEventData(
      Platform::EventSystem* eventSystem, std::shared_ptr<Platform::PointerEventData> cached);
  static std::shared_ptr<Platform::PointerEventData> GetTouchPointerEventData(
      Platform::EventSystem* eventSystem, std::shared_ptr<Platform::PointerEventData> cached) {
    return GetEventData(eventSystem, std::move(cached));
  }
  /// Whether the desktop cursor is locked (never, on phones).
  static bool cursorLocked;
};

}  // namespace Corvix
