/*
 * Rebuilds one pointer record per call from the current input state and asks the UI raycast what
 * lies under it; the caller hands the record back next time so that movement can be measured.
 */
#include "framework/core/EventSystemEx.h"

#include <vector>

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace Corvix {

bool EventSystemEx::cursorLocked = false;

std::shared_ptr<Platform::PointerEventData> EventSystemEx::GetEventData(
    Platform::EventSystem* /*eventSystem*/, std::shared_ptr<Platform::PointerEventData> cached) {
  const bool fresh = cached == nullptr;
  auto data = fresh ? std::make_shared<Platform::PointerEventData>() : std::move(cached);
  // Read before the reset below wipes the old position.
  const glm::vec2 previous = data->position;
  *data = Platform::PointerEventData{};
  const glm::vec2 position = Platform::Input::touchCount() > 0
                                 ? Platform::Input::GetTouch(0).position
                                 : Platform::Input::mousePosition();
  if (cursorLocked) {
    data->position = {-1.0f, -1.0f};
    data->delta = {0.0f, 0.0f};
  } else {
    data->position = position;
    // A fresh record has no earlier position to subtract, so its first movement is zero.
    data->delta = fresh ? glm::vec2(0.0f) : position - previous;
  }
  data->scrollDelta = Platform::Input::mouseScrollDelta();
  data->button = Platform::PointerButton::Left;
  // Static so that its storage is reused from call to call; calls on two threads would share it.
  static std::vector<Platform::RaycastResult> results;
  Platform::EventSystem::RaycastAll(*data, results);
  for (const Platform::RaycastResult& hit : results) {
    if (hit.gameObject != nullptr) {
      data->pointerCurrentRaycast = hit;
      break;
    }
  }
  results.clear();
  return data;
}

}  // namespace Corvix
